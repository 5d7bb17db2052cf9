#pragma once

#include "Platform/Windows.h"

#include <psapi.h>

#include <atomic>
#include <thread>

// The largest growth of the process's working set (its resident size) while
// it lives, sampled on a thread of its own every millisecond.
class MemoryGrowth
{
public:
    MemoryGrowth() : mStart( WorkingSet() ), mLargest( mStart )
    {
        mSampler = std::thread(
            [this]
            {
                while( !mDone.load() )
                {
                    const SIZE_T now = WorkingSet();
                    if( now > mLargest.load() )
                        mLargest.store( now );
                    Sleep( 1 );
                }
            } );
    }

    ~MemoryGrowth() { Finish(); }

    // Ends the sampling; the megabytes grown at most.
    SIZE_T Finish()
    {
        if( mSampler.joinable() )
        {
            mDone.store( true );
            mSampler.join();
        }
        return ( mLargest.load() - mStart ) / ( 1024 * 1024 );
    }

    // The working set now, in megabytes above the start (0 when below it).
    SIZE_T GrownNow() const
    {
        const SIZE_T now = WorkingSet();
        return now > mStart ? ( now - mStart ) / ( 1024 * 1024 ) : 0;
    }

    static SIZE_T WorkingSet()
    {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof( counters );
        return K32GetProcessMemoryInfo( GetCurrentProcess(), &counters, sizeof( counters ) ) ? counters.WorkingSetSize
                                                                                             : 0;
    }

private:
    const SIZE_T mStart;
    std::atomic<SIZE_T> mLargest;
    std::atomic<bool> mDone{ false };
    std::thread mSampler;
};
