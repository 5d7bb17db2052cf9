#include "Common/Log.h"

#include "Common/String.h"
#include "Common/StringFormatter.h"
#include "Common/Time.h"
#include "Platform/Windows.h"

LogConfig Log::mConfig = { _null, _null, _null, _null };
bool Log::mEnabled = true;
bool Log::mTimeStamp = true;
bool Log::mNewLine = true;

namespace
{
// The build date as "Mmm d yyyy". __DATE__ pads a one-digit day with a
// blank ("Feb  3 2024"), so runs of blanks are folded into one.
struct BuildDateText
{
    wchar_t mText[12];
};

constexpr BuildDateText MakeBuildDate( const char* date )
{
    BuildDateText result{};
    u32 out = 0;
    for( u32 in = 0; date[in] != 0 && out + 1 < sizeof( result.mText ) / sizeof( result.mText[0] ); ++in )
    {
        if( date[in] == ' ' && ( out == 0 || result.mText[out - 1] == L' ' ) )
            continue;
        result.mText[out++] = static_cast<wchar_t>( date[in] );
    }
    return result;
}

constexpr BuildDateText kBuildDate = MakeBuildDate( __DATE__ );

void Emit( LogCallback callback, void* userData, const wchar_t* text, bool newLine )
{
    if( callback != _null )
        callback( text, userData, newLine );
    else
        ::OutputDebugStringW( text );
}
} // namespace

void Log::Output( LogCallback callback, void* userData, const wchar_t* format, va_list arguments )
{
    if( !mEnabled )
        return;

    wchar_t line[kLineUnits];
    StringFormatter::FormatBufferV( line, kLineUnits, format, arguments );

    if( mTimeStamp )
    {
        DateTime now = Time::GetLocalTime();
        String stamp = StringFormatter::FormatString( L"%.4d/%.2d/%.2d-%.2d:%.2d:%.2d ", now.mYear, now.mMonth,
                                                      now.mDay, now.mHour, now.mMinute, now.mSecond );
        Emit( callback, userData, stamp.Str(), false );
    }

    Emit( callback, userData, line, mNewLine );
    // A callback learns of the line end from its flag; only the debugger
    // output gets it as text.
    if( callback == _null && mNewLine )
        ::OutputDebugStringW( L"\r\n" );
}

void Log::OutputLog( const wchar_t* format, ... )
{
    va_list arguments;
    va_start( arguments, format );
    Output( mConfig.mLogCallback, mConfig.mLogUserData, format, arguments );
    va_end( arguments );
}

void Log::OutputError( const wchar_t* format, ... )
{
    va_list arguments;
    va_start( arguments, format );
    Output( mConfig.mErrorCallback, mConfig.mErrorUserData, format, arguments );
    va_end( arguments );
}

void Log::ReportError( const wchar_t* format, ... )
{
    va_list arguments;
    va_start( arguments, format );
    Output( mConfig.mLogCallback, mConfig.mLogUserData, format, arguments );
    va_end( arguments );

    if( !IsSameOutput() )
    {
        va_start( arguments, format );
        Output( mConfig.mErrorCallback, mConfig.mErrorUserData, format, arguments );
        va_end( arguments );
    }
}

bool Log::IsSameOutput()
{
    return mConfig.mLogCallback == mConfig.mErrorCallback && mConfig.mLogUserData == mConfig.mErrorUserData;
}

void Log::AssertReport( const wchar_t* expression, const wchar_t* sourcePath, s32 line )
{
    String report = StringFormatter::FormatString( L"Build Date : %ls\r\nAssertion Failed : %ls\r\n%ls:%d", BuildDate(),
                                                   expression, sourcePath, line );
    // The report is handed on as an argument so that no '%' in it is ever
    // read as a conversion.
    OutputError( L"%ls", report.Str() );
}

const wchar_t* Log::BuildDate()
{
    return kBuildDate.mText;
}
