#pragma once

#include "Common/Types.h"

#include <cstdarg>

// Receives one piece of a line per call; newLine true means the line ends
// after this piece. A callback never receives "\r\n".
typedef void ( *LogCallback )( const wchar_t* text, void* userData, bool newLine );

// Where the two outputs go. A null callback means the debugger output.
struct LogConfig
{
    LogCallback mLogCallback;
    void* mLogUserData;
    LogCallback mErrorCallback;
    void* mErrorUserData;
};

// Log and error output: printf-style wide lines, each cut to 8191 characters,
// prefixed with the local time "yyyy/mm/dd-hh:mm:ss " and ended by a line end.
// Without a callback an output goes to the debugger output in up to three
// pieces (stamp, text, "\r\n"). Any thread may write; nothing is locked, so
// pieces of lines written at the same time may interleave.
class Log
{
public:
    // Process-wide settings, read by every call without a lock. Nothing in
    // the product writes them (outputs unset, all flags true); tests may
    // route the outputs, but only while no other thread logs.
    static LogConfig mConfig;
    static bool mEnabled;   // write anything at all
    static bool mTimeStamp; // put the local time stamp before each line
    static bool mNewLine;   // end each line

    // Characters of a line's own buffer, terminator included.
    static constexpr u32 kLineUnits = 8192;

    static void OutputLog( const wchar_t* format, ... );
    static void OutputError( const wchar_t* format, ... );

    // A library failure: written to the log output and, when the two outputs
    // differ, once more to the error output.
    static void ReportError( const wchar_t* format, ... );

    // True when both outputs have the same callback and user data.
    static bool IsSameOutput();

    // Writes "Build Date : <date>\r\nAssertion Failed : <expression>\r\n<path>:<line>"
    // to the error output and returns normally.
    static void AssertReport( const wchar_t* expression, const wchar_t* sourcePath, s32 line );

    // The library's build date, "Mmm d yyyy" (single blanks).
    static const wchar_t* BuildDate();

private:
    static void Output( LogCallback callback, void* userData, const wchar_t* format, va_list arguments );
};

// A non-fatal check, compiled into every build: when condition is false its
// source text, sourcePath and line are reported through Log::AssertReport,
// and execution goes on as if the check had passed.
#define LIB_ASSERT( condition, sourcePath, line )                  \
    do                                                             \
    {                                                              \
        if( !( condition ) )                                       \
            Log::AssertReport( L"" #condition, sourcePath, line ); \
    } while( false )
