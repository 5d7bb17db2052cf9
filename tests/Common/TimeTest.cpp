#include "Common/Time.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST( TimeTest, DateTimeIsZeroedSystemTimeLayout )
{
    DateTime zero;
    const u16 fields[] = { zero.mYear, zero.mMonth,  zero.mDayOfWeek, zero.mDay,
                           zero.mHour, zero.mMinute, zero.mSecond,    zero.mMillisecond };
    for( u16 field : fields )
        EXPECT_EQ( field, 0 );
    static_assert( sizeof( DateTime ) == 16, "eight 16-bit fields" );
    static_assert( offsetof( DateTime, mDayOfWeek ) == 4 && offsetof( DateTime, mDay ) == 6 &&
                       offsetof( DateTime, mMillisecond ) == 14,
                   "the fields of the platform's SYSTEMTIME, in its order" );
}

TEST( TimeTest, LocalTimeFieldsAreInRange )
{
    DateTime now = Time::GetLocalTime();
    EXPECT_GE( now.mYear, 2000 );
    EXPECT_GE( now.mMonth, 1 );
    EXPECT_LE( now.mMonth, 12 );
    EXPECT_LE( now.mDayOfWeek, 6 );
    EXPECT_GE( now.mDay, 1 );
    EXPECT_LE( now.mDay, 31 );
    EXPECT_LE( now.mHour, 23 );
    EXPECT_LE( now.mMinute, 59 );
    EXPECT_LE( now.mSecond, 59 );
    EXPECT_LE( now.mMillisecond, 999 );
}

TEST( TimeTest, TickDifferencesAreSmallBetweenCloseReadings )
{
    u32 first = Time::GetCurrentTickCount();
    u32 second = Time::GetCurrentTickCount();
    // Unsigned difference: correct across the 2^32 wrap as well.
    EXPECT_LT( static_cast<u32>( second - first ), 10000u );
}
