#include "Common/Time.h"

#include "Platform/Windows.h"

DateTime::DateTime()
    : mYear( 0 ), mMonth( 0 ), mDayOfWeek( 0 ), mDay( 0 ), mHour( 0 ), mMinute( 0 ), mSecond( 0 ), mMillisecond( 0 )
{
}

u32 Time::GetCurrentTickCount()
{
    return ::timeGetTime();
}

DateTime Time::GetLocalTime()
{
    SYSTEMTIME now;
    ::GetLocalTime( &now );

    DateTime result;
    result.mYear = now.wYear;
    result.mMonth = now.wMonth;
    result.mDayOfWeek = now.wDayOfWeek;
    result.mDay = now.wDay;
    result.mHour = now.wHour;
    result.mMinute = now.wMinute;
    result.mSecond = now.wSecond;
    result.mMillisecond = now.wMilliseconds;
    return result;
}
