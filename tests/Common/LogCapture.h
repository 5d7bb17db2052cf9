#pragma once

#include "Common/Log.h"
#include "Platform/Windows.h"

#include <string>
#include <vector>

// One piece of a line as an output received it.
struct LogPiece
{
    std::wstring mText;
    bool mNewLine;

    bool operator==( const LogPiece& other ) const { return mText == other.mText && mNewLine == other.mNewLine; }
};

// Records the pieces that a callback receives. Restores the log's settings
// (outputs and flags) when it goes, so a test may change them freely. Not for
// use while another thread logs.
class LogCapture
{
public:
    LogCapture()
        : mSavedConfig( Log::mConfig ), mSavedEnabled( Log::mEnabled ), mSavedTimeStamp( Log::mTimeStamp ),
          mSavedNewLine( Log::mNewLine )
    {
    }

    ~LogCapture()
    {
        Log::mConfig = mSavedConfig;
        Log::mEnabled = mSavedEnabled;
        Log::mTimeStamp = mSavedTimeStamp;
        Log::mNewLine = mSavedNewLine;
    }

    LogCapture( const LogCapture& ) = delete;
    LogCapture& operator=( const LogCapture& ) = delete;

    void RouteLog()
    {
        Log::mConfig.mLogCallback = &Receive;
        Log::mConfig.mLogUserData = this;
    }
    void RouteError()
    {
        Log::mConfig.mErrorCallback = &Receive;
        Log::mConfig.mErrorUserData = this;
    }

    std::vector<LogPiece> mPieces;

private:
    static void Receive( const wchar_t* text, void* userData, bool newLine )
    {
        static_cast<LogCapture*>( userData )->mPieces.push_back( LogPiece{ text, newLine } );
    }

    LogConfig mSavedConfig;
    bool mSavedEnabled;
    bool mSavedTimeStamp;
    bool mSavedNewLine;
};

// Records what this process writes to the debugger output while it lives,
// one entry per OutputDebugStringW call. The debugger output is delivered as
// an exception that a vectored handler can see; Wine raises only the ANSI
// form, Windows the wide form first. Texts are expected to be ASCII.
class DebugOutputCapture
{
public:
    DebugOutputCapture()
    {
        sActive = this;
        mHandler = ::AddVectoredExceptionHandler( 1, &Handle );
    }

    ~DebugOutputCapture()
    {
        ::RemoveVectoredExceptionHandler( mHandler );
        sActive = _null;
    }

    DebugOutputCapture( const DebugOutputCapture& ) = delete;
    DebugOutputCapture& operator=( const DebugOutputCapture& ) = delete;

    std::vector<std::wstring> mPieces;

private:
    static LONG CALLBACK Handle( EXCEPTION_POINTERS* exception )
    {
        const EXCEPTION_RECORD* record = exception->ExceptionRecord;
        if( sActive == _null || record->NumberParameters < 2 )
            return EXCEPTION_CONTINUE_SEARCH;
        if( record->ExceptionCode == DBG_PRINTEXCEPTION_C )
        {
            const char* text = reinterpret_cast<const char*>( record->ExceptionInformation[1] );
            sActive->mPieces.push_back( std::wstring( text, text + std::char_traits<char>::length( text ) ) );
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        if( record->ExceptionCode == 0x4001000A ) // DBG_PRINTEXCEPTION_WIDE_C
        {
            sActive->mPieces.push_back( reinterpret_cast<const wchar_t*>( record->ExceptionInformation[1] ) );
            return EXCEPTION_CONTINUE_EXECUTION;
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    static inline DebugOutputCapture* sActive = _null;
    void* mHandler;
};
