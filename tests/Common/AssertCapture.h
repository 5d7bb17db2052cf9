#pragma once

#include "LogCapture.h"

#include <string>

// Collects the error output while it lives, so that a test can see the
// assertion reports that an operation writes. Not for use while another
// thread logs.
class AssertCapture
{
public:
    AssertCapture() { mCapture.RouteError(); }

    // True when a report names this expression at source:line.
    bool Reported( const std::wstring& expression, const std::wstring& sourceAndLine ) const
    {
        std::wstring text;
        for( const LogPiece& piece : mCapture.mPieces )
            text += piece.mText + ( piece.mNewLine ? L"\n" : L"" );
        return text.find( L"Assertion Failed : " + expression + L"\r\n" + sourceAndLine + L"\n" ) != std::wstring::npos;
    }

    bool Empty() const { return mCapture.mPieces.empty(); }

private:
    LogCapture mCapture;
};
