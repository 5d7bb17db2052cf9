#pragma once

#include "Common/Types.h"

// Local date and time, field for field the platform's SYSTEMTIME.
class DateTime
{
public:
    DateTime();

    u16 mYear;
    u16 mMonth;       // 1..12
    u16 mDayOfWeek;   // 0..6, 0 = Sunday
    u16 mDay;         // 1..31
    u16 mHour;        // 0..23
    u16 mMinute;      // 0..59
    u16 mSecond;      // 0..59
    u16 mMillisecond; // 0..999
};

// Clock readings; stateless, any thread.
class Time
{
public:
    // Milliseconds since system start; wraps after 2^32 ms, so callers work
    // with differences of two readings.
    static u32 GetCurrentTickCount();

    static DateTime GetLocalTime();
};
