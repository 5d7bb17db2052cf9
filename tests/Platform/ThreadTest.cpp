#include "Platform/Thread.h"

#include "../Common/WaitUntil.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Every wait of these tests ends after this long, so a hang fails the test.
const DWORD kBoundMs = 30000;

bool WaitFor( HANDLE event )
{
    return WaitForSingleObject( event, kBoundMs ) == WAIT_OBJECT_0;
}

// Runs the deletion (or a Stop) on a helper thread and waits for it, bounded.
// A deletion that hangs is reported and its helper left behind.
struct Ending
{
    Thread* mThread;
    bool mDelete;
};

DWORD WINAPI EndThread( void* argument )
{
    Ending* ending = static_cast<Ending*>( argument );
    if( ending->mDelete )
        delete ending->mThread;
    else
        ending->mThread->Stop();
    delete ending;
    return 0;
}

bool EndsWithinBound( Thread* thread, bool deleteIt )
{
    HANDLE helper = CreateThread( _null, 0, &EndThread, new Ending{ thread, deleteIt }, 0, _null );
    if( helper == _null )
        return false;
    bool ended = WaitForSingleObject( helper, kBoundMs ) == WAIT_OBJECT_0;
    CloseHandle( helper );
    return ended;
}

bool DestroyWithinBound( Thread* thread )
{
    return EndsWithinBound( thread, true );
}

// What the tasks of a test record; each task gets it as its first parameter.
struct Record
{
    Record() : mEvent( CreateEventW( _null, FALSE, FALSE, _null ) ) {}
    ~Record() { CloseHandle( mEvent ); }

    std::atomic<int> mRuns{ 0 };
    std::atomic<int> mOnceRuns{ 0 };
    std::atomic<bool> mSlept{ false };
    std::vector<std::string> mOrder; // written by the worker only
    u32 mQueuedAtRun = 0xFFFFFFFF;
    HANDLE mEvent;
};

bool CountAndDrop( Thread*, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    ++self->mOnceRuns;
    SetEvent( self->mEvent );
    return false;
}

bool CountAndRepeat( Thread*, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    if( ++self->mRuns == 3 )
        SetEvent( self->mEvent );
    return true;
}

TEST( Thread, RunInNewThreadRunsItsTaskOnce )
{
    Record record;
    Thread* thread = Thread::RunInNewThread( &CountAndDrop, &record, _null );
    ASSERT_NE( thread, _null );
    EXPECT_NE( thread->mHandle.Get(), _null );
    EXPECT_NE( thread->mId, 0u );
    EXPECT_TRUE( WaitFor( record.mEvent ) );
    EXPECT_TRUE( DestroyWithinBound( thread ) );
    EXPECT_EQ( record.mOnceRuns.load(), 1 );
}

// Counts its run and returns once its Thread is asked to stop (bounded), so
// that the worker ends without another sleep.
bool CountAndAwaitStop( Thread* thread, void* record, void* )
{
    ++static_cast<Record*>( record )->mOnceRuns;
    for( DWORD waited = 0; waited < kBoundMs && !thread->IsStopRequested(); waited += 1 )
        Sleep( 1 );
    return false;
}

// The task's parameters may own what only the task releases (a download's
// request does), so a Thread destroyed at once still runs its first cycle.
TEST( Thread, DestroyedRightAfterRunInNewThreadStillRunsItsTaskOnce )
{
    for( int i = 0; i < 50; ++i )
    {
        Record record;
        Thread* thread = Thread::RunInNewThread( &CountAndAwaitStop, &record, _null );
        ASSERT_NE( thread, _null );
        ASSERT_TRUE( DestroyWithinBound( thread ) );
        EXPECT_EQ( record.mOnceRuns.load(), 1 ) << "round " << i;
    }
}

TEST( Thread, RepeatingTaskRunsEachCycleUntilStoppedWhileDroppedOneRunsOnce )
{
    Record repeating;
    Record once;
    Thread* thread = Thread::RunInNewThread( &CountAndRepeat, &repeating, _null );
    ASSERT_NE( thread, _null );
    thread->AddTask( &CountAndDrop, &once, _null );
    // However late the second task was queued, both have run before the end.
    EXPECT_TRUE( WaitFor( repeating.mEvent ) );
    EXPECT_TRUE( WaitFor( once.mEvent ) );
    EXPECT_TRUE( DestroyWithinBound( thread ) );
    EXPECT_GE( repeating.mRuns.load(), 3 );
    EXPECT_EQ( once.mOnceRuns.load(), 1 );
}

void CALLBACK MarkSlept( ULONG_PTR record )
{
    reinterpret_cast<Record*>( record )->mSlept = true;
}

bool RecordLater( Thread*, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    self->mOrder.push_back( self->mSlept ? "later after sleep" : "later without sleep" );
    SetEvent( self->mEvent );
    return false;
}

bool RecordFirst( Thread* thread, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    self->mOrder.push_back( "first" );
    thread->AddTask( &RecordLater, record, _null );
    return false;
}

bool RecordSecond( Thread*, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    self->mOrder.push_back( "second" );
    // Runs on the worker's next alertable wait, which is the sleep that ends
    // the cycle.
    QueueUserAPC( &MarkSlept, GetCurrentThread(), reinterpret_cast<ULONG_PTR>( record ) );
    return false;
}

TEST( Thread, CycleRunsQueuedTasksInOrderAndLeavesNewOnesForTheNext )
{
    Record record;
    Thread thread;
    thread.AddTask( &RecordFirst, &record, _null );
    thread.AddTask( &RecordSecond, &record, _null );
    ASSERT_TRUE( thread.Start( 100, false ) );
    EXPECT_TRUE( WaitFor( record.mEvent ) );
    thread.Stop();
    const std::vector<std::string> expected = { "first", "second", "later after sleep" };
    EXPECT_EQ( record.mOrder, expected );
}

bool RecordQueueLength( Thread* thread, void* record, void* )
{
    Record* self = static_cast<Record*>( record );
    EnterCriticalSection( &thread->mLock );
    self->mQueuedAtRun = thread->mTasks.GetLength();
    LeaveCriticalSection( &thread->mLock );
    SetEvent( self->mEvent );
    return false;
}

TEST( Thread, TaskWithoutFunctionIsDroppedUncalled )
{
    Record record;
    Thread thread;
    thread.AddTask( _null, _null, _null );
    thread.AddTask( &RecordQueueLength, &record, _null );
    ASSERT_TRUE( thread.Start( 100, false ) );
    EXPECT_TRUE( WaitFor( record.mEvent ) );
    thread.Stop();
    EXPECT_EQ( record.mQueuedAtRun, 0u );
}

bool CountAndRunOutOfMemory( Thread*, void* record, void* )
{
    ++static_cast<Record*>( record )->mRuns;
    throw std::bad_alloc();
}

bool CountAndThrowAnythingElse( Thread*, void* record, void* )
{
    ++static_cast<Record*>( record )->mRuns;
    throw std::runtime_error( "a task's own failure" );
}

// An exception that left the worker would end the whole process: a task that
// throws ends as failed instead, dropped as if it had answered false, and the
// worker runs on.
TEST( Thread, ATaskThatThrowsEndsAsFailedAndItsWorkerRunsOn )
{
    struct Case
    {
        const char* mName;
        TaskFunc mTask;
    };
    const Case cases[] = {
        { "out of memory", &CountAndRunOutOfMemory },
        { "any other exception", &CountAndThrowAnythingElse },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        Record thrown;
        Record after;
        Thread thread;
        thread.AddTask( c.mTask, &thrown, _null );
        thread.AddTask( &CountAndDrop, &after, _null );
        ASSERT_TRUE( thread.Start( 100, false ) );
        EXPECT_TRUE( WaitFor( after.mEvent ) );
        // A cycle that begins with an empty queue: the task was not queued again.
        EXPECT_TRUE( WaitUntil( [&thread] { return __atomic_load_n( &thread.mIdle, __ATOMIC_SEQ_CST ) == 1; } ) );
        EXPECT_TRUE( EndsWithinBound( &thread, false ) );
        EXPECT_EQ( thrown.mRuns.load(), 1 );
        EXPECT_EQ( after.mOnceRuns.load(), 1 );
    }
}

// Waits (bounded) inside the task until its Thread is asked to stop, then
// tries to queue more work.
struct StopProbe
{
    StopProbe() : mStarted( CreateEventW( _null, TRUE, FALSE, _null ) ) {}
    ~StopProbe() { CloseHandle( mStarted ); }

    HANDLE mStarted;
    std::atomic<bool> mSawStop{ false };
    std::atomic<bool> mReturned{ false };
    u32 mLengthBefore = 0xFFFFFFFF;
    u32 mLengthAfter = 0xFFFFFFFF;
};

bool WaitForStopThenAdd( Thread* thread, void* probe, void* )
{
    StopProbe* self = static_cast<StopProbe*>( probe );
    SetEvent( self->mStarted );
    for( DWORD waited = 0; waited < kBoundMs && !thread->IsStopRequested(); waited += 5 )
        Sleep( 5 );
    self->mSawStop = thread->IsStopRequested();
    EnterCriticalSection( &thread->mLock );
    self->mLengthBefore = thread->mTasks.GetLength();
    LeaveCriticalSection( &thread->mLock );
    thread->AddTask( &CountAndDrop, _null, _null );
    EnterCriticalSection( &thread->mLock );
    self->mLengthAfter = thread->mTasks.GetLength();
    LeaveCriticalSection( &thread->mLock );
    self->mReturned = true;
    return true;
}

TEST( Thread, DestroyingABusyThreadWaitsForItsTaskAndIgnoresNewTasks )
{
    StopProbe probe;
    Thread* thread = Thread::RunInNewThread( &WaitForStopThenAdd, &probe, _null );
    ASSERT_NE( thread, _null );
    ASSERT_TRUE( WaitFor( probe.mStarted ) );
    EXPECT_TRUE( DestroyWithinBound( thread ) );
    EXPECT_TRUE( probe.mReturned.load() );
    EXPECT_TRUE( probe.mSawStop.load() );
    EXPECT_EQ( probe.mLengthAfter, probe.mLengthBefore );
}

TEST( Thread, StopLeavesNothingBehindAndASecondStopDoesNothing )
{
    Record record;
    Thread thread;
    thread.AddTask( &CountAndRepeat, &record, _null );
    ASSERT_TRUE( thread.Start( 100, false ) );
    EXPECT_FALSE( thread.Start( 100, false ) );
    EXPECT_TRUE( WaitFor( record.mEvent ) );
    ASSERT_TRUE( EndsWithinBound( &thread, false ) );
    EXPECT_EQ( thread.mHandle.Get(), _null );
    EXPECT_EQ( thread.mId, 0u );
    EXPECT_EQ( thread.mTasks.GetLength(), 0u );
    EXPECT_EQ( thread.mStartEvent.Get(), _null );
    EXPECT_EQ( thread.mStopEvent.Get(), _null );
    EXPECT_TRUE( EndsWithinBound( &thread, false ) );
}

bool NeverRuns( Thread*, void* record, void* )
{
    ++static_cast<Record*>( record )->mRuns;
    return false;
}

TEST( Thread, StopEndsEveryStateWithoutHanging )
{
    struct Case
    {
        const char* mState;
        bool mStart;
        bool mSuspended;
    };
    const Case cases[] = {
        { "never started", false, false },
        { "started suspended, never resumed", true, true },
        { "idle", true, false },
    };
    for( const Case& c : cases )
    {
        Record record;
        Thread* thread = new Thread();
        if( c.mStart )
            ASSERT_TRUE( thread->Start( 100, c.mSuspended ) ) << c.mState;
        if( c.mSuspended )
            thread->AddTask( &NeverRuns, &record, _null );
        EXPECT_TRUE( DestroyWithinBound( thread ) ) << c.mState;
        // A worker woken only to stop runs none of its queued tasks.
        EXPECT_EQ( record.mRuns.load(), 0 ) << c.mState;
    }
}

// A task held in a call that ignores the stop, as a name lookup that never
// answers is, until the test lets it go on; then it tries its owner's memory
// and hands back.
struct HeldCall
{
    HeldCall()
        : mStarted( CreateEventW( _null, TRUE, FALSE, _null ) ), mGoOn( CreateEventW( _null, TRUE, FALSE, _null ) )
    {
    }
    ~HeldCall()
    {
        CloseHandle( mStarted );
        CloseHandle( mGoOn );
    }

    HANDLE mStarted;
    HANDLE mGoOn;
    std::atomic<bool> mReturned{ false };
    std::atomic<int> mOwnerWrites{ 0 }; // the writes that were granted
    std::atomic<int> mHandBack{ -1 };   // HandBack's answer, once asked
};

bool HoldThenWriteAndHandBack( Thread* thread, void* call, void* )
{
    HeldCall* self = static_cast<HeldCall*>( call );
    SetEvent( self->mStarted );
    WaitForSingleObject( self->mGoOn, kBoundMs );
    {
        Thread::OwnerAccess access( thread );
        if( access.IsGranted() )
            ++self->mOwnerWrites;
    }
    self->mHandBack = thread->HandBack() ? 1 : 0;
    self->mReturned = true;
    return false;
}

TEST( Thread, DismissLetsAWorkerHeldInACallGoAndTheWorkerEndsByItself )
{
    const u32 liveBefore = Thread::CountLiveWorkers();
    HeldCall call;
    Thread* thread = Thread::RunInNewThread( &HoldThenWriteAndHandBack, &call, _null );
    ASSERT_NE( thread, _null );
    ASSERT_TRUE( WaitFor( call.mStarted ) );
    EXPECT_EQ( Thread::CountLiveWorkers(), liveBefore + 1 );

    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE( Thread::Dismiss( &thread ) ) << "the task had not handed back";
    const ULONGLONG took = GetTickCount64() - start;
    std::printf( "dismissed a held worker in %llu ms\n", took );
    EXPECT_EQ( thread, _null );
    // The task is still held: Dismiss did not wait for it.
    EXPECT_FALSE( call.mReturned.load() );
    EXPECT_GE( took + 50, Thread::kStopBoundMs ) << "a worker gets its bound to end";
    EXPECT_EQ( Thread::CountLiveWorkers(), liveBefore + 1 );

    // Let go, the worker writes nothing of its owner's, keeps what it was
    // lent, frees its Thread and ends.
    SetEvent( call.mGoOn );
    ASSERT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );
    EXPECT_TRUE( call.mReturned.load() );
    EXPECT_EQ( call.mOwnerWrites.load(), 0 );
    EXPECT_EQ( call.mHandBack.load(), 0 );
}

bool HandBackThenAwaitStop( Thread* thread, void* call, void* )
{
    HeldCall* self = static_cast<HeldCall*>( call );
    self->mHandBack = thread->HandBack() ? 1 : 0;
    {
        Thread::OwnerAccess access( thread );
        if( access.IsGranted() )
            ++self->mOwnerWrites;
    }
    SetEvent( self->mStarted );
    // Ignores the stop: only the test lets it end.
    WaitForSingleObject( self->mGoOn, kBoundMs );
    self->mReturned = true;
    return false;
}

TEST( Thread, WhatATaskHandedBackStaysTheOwnersWhenItsWorkerIsLetGo )
{
    const u32 liveBefore = Thread::CountLiveWorkers();
    HeldCall call;
    Thread* thread = Thread::RunInNewThread( &HandBackThenAwaitStop, &call, _null );
    ASSERT_NE( thread, _null );
    ASSERT_TRUE( WaitFor( call.mStarted ) );
    EXPECT_EQ( call.mHandBack.load(), 1 );
    EXPECT_EQ( call.mOwnerWrites.load(), 0 ) << "no access after the hand-back";
    EXPECT_TRUE( Thread::Dismiss( &thread ) );
    EXPECT_FALSE( call.mReturned.load() );
    SetEvent( call.mGoOn );
    EXPECT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );

    // A null Thread has nothing to give back.
    Thread* none = _null;
    EXPECT_TRUE( Thread::Dismiss( &none ) );
}

TEST( Thread, StopWaitsAtMostItsBoundAndTheDestructorUntilTheEnd )
{
    HeldCall call;
    Thread* thread = new Thread();
    thread->AddTask( &HoldThenWriteAndHandBack, &call, _null );
    ASSERT_TRUE( thread->Start( 100, false ) );
    ASSERT_TRUE( WaitFor( call.mStarted ) );
    EXPECT_FALSE( thread->Stop() );
    EXPECT_FALSE( call.mReturned.load() );
    EXPECT_NE( thread->mHandle.Get(), _null ) << "the Thread stays stopping";
    EXPECT_TRUE( thread->IsStopRequested() );

    SetEvent( call.mGoOn );
    EXPECT_TRUE( WaitUntil( [thread] { return thread->Stop(); } ) );
    EXPECT_EQ( thread->mHandle.Get(), _null );
    EXPECT_EQ( thread->mId, 0u );
    // Never let go: every write was granted and everything handed back.
    EXPECT_EQ( call.mOwnerWrites.load(), 1 );
    EXPECT_EQ( call.mHandBack.load(), 1 );
    EXPECT_TRUE( DestroyWithinBound( thread ) );
}

} // namespace
