#include "Platform/Thread.h"

#include <atomic>
#include <memory>

namespace
{

// The longest sleep of one cycle; INFINITE (all ones) is never passed.
const u64 kLongestSleep = 0xFFFFFFFE;

std::atomic<u32> sLiveWorkers{ 0 };

// mFate: nothing decided yet; the worker has made its last decision (it sets
// its stop event and touches the Thread no more); the owner has let it go
// (the worker frees the Thread).
constexpr u32 kFateOpen = 0;
constexpr u32 kFateWorkerEnded = 1;
constexpr u32 kFateLetGo = 2;

// Queued to a worker only to end its alertable sleep.
void CALLBACK EndSleep( ULONG_PTR ) {}

// Holds a critical section for the life of the object.
class ScopedLock
{
public:
    explicit ScopedLock( CRITICAL_SECTION& lock ) : mLock( lock ) { EnterCriticalSection( &mLock ); }
    ~ScopedLock() { LeaveCriticalSection( &mLock ); }
    ScopedLock( const ScopedLock& ) = delete;
    ScopedLock& operator=( const ScopedLock& ) = delete;

private:
    CRITICAL_SECTION& mLock;
};

// Holds a Thread's queue lock (when it uses one) for the life of the object.
class QueueLock
{
public:
    explicit QueueLock( Thread& thread ) : mThread( thread )
    {
        if( mThread.mUseLock )
            EnterCriticalSection( &mThread.mLock );
    }
    ~QueueLock()
    {
        if( mThread.mUseLock )
            LeaveCriticalSection( &mThread.mLock );
    }
    QueueLock( const QueueLock& ) = delete;
    QueueLock& operator=( const QueueLock& ) = delete;

private:
    Thread& mThread;
};

u32 QueuedCount( Thread& thread )
{
    QueueLock lock( thread );
    return thread.mTasks.GetLength();
}

// Takes the task at the front of the queue; false when the queue is empty.
bool TakeFront( Thread& thread, Task* task )
{
    QueueLock lock( thread );
    if( thread.mTasks.GetLength() == 0 )
        return false;
    *task = thread.mTasks.Front();
    thread.mTasks.Pop();
    return true;
}

void PushTask( Thread& thread, const Task& task )
{
    QueueLock lock( thread );
    thread.mTasks.Push( task );
}

// Runs one task and queues it again when it asks to run again. An exception
// that left the worker would end the whole process, so a task that throws
// (running out of memory, say) ends here as failed: it is dropped as if it
// had answered false, and the worker goes on.
void RunTaskInsideBarrier( Thread& thread, const Task& task ) noexcept
{
    try
    {
        if( task.mFunction != _null && task.mFunction( &thread, task.mParam1, task.mParam2 ) )
            PushTask( thread, task );
    }
    catch( ... )
    {
        // Dropped: nothing of it is queued again.
    }
}

} // namespace

DWORD WINAPI Thread::WorkerEntry( void* argument )
{
    Thread* thread = static_cast<Thread*>( argument );
    // Taken before the Thread can be freed; it keeps this code mapped until
    // the thread has left it, even when the module is unloaded meanwhile.
    HMODULE module = thread->mModule.Release();
    ThreadProc( thread );
    // The Thread may be gone from here on.
    sLiveWorkers.fetch_sub( 1 );
    if( module != _null )
        FreeLibraryAndExitThread( module, 0 );
    return 0;
}

u32 Thread::Finish()
{
    if( __atomic_exchange_n( &mFate, kFateWorkerEnded, __ATOMIC_SEQ_CST ) == kFateLetGo )
    {
        // The owner has gone: the Thread is the worker's alone. Emptied
        // first, it is one that the destructor's stop finds never started.
        mHandle.Reset();
        mId = 0;
        delete this;
        return 0;
    }
    // The owner may destroy the Thread as soon as this event is set, so the
    // worker touches nothing of it afterwards.
    SetEvent( mStopEvent.Get() );
    return 0;
}

Thread* Thread::RunInNewThread( TaskFunc function, void* param1, void* param2 )
{
    // Freed on every path that does not hand it to the caller.
    std::unique_ptr<Thread> thread( new Thread() );
    thread->AddTask( function, param1, param2 );
    if( !thread->Start( kDefaultInterval, true ) )
        return _null;
    if( ResumeThread( thread->mHandle.Get() ) != static_cast<DWORD>( -1 ) )
        return thread.release();
    // The worker has never run, so it holds nothing and can never set its
    // stop event; end it here so that the destructor's stop sees it gone.
    // Its module reference is still the Thread's, freed with it.
    TerminateThread( thread->mHandle.Get(), 0 );
    sLiveWorkers.fetch_sub( 1 );
    return _null;
}

bool Thread::Dismiss( Thread** slot )
{
    Thread* thread = *slot;
    *slot = _null;
    if( thread == _null )
        return true;
    if( thread->Stop() )
    {
        delete thread;
        return true;
    }

    bool handedBack = false;
    {
        ScopedLock lock( thread->mOwnerLock );
        thread->mLetGo = 1;
        handedBack = thread->mHandedBack != 0;
    }
    if( __atomic_exchange_n( &thread->mFate, kFateLetGo, __ATOMIC_SEQ_CST ) == kFateWorkerEnded )
    {
        // The worker ended just after the wait and will not free the Thread:
        // it sets its stop event next, with nothing in between that waits.
        WaitForSingleObject( thread->mStopEvent.Get(), INFINITE );
        delete thread;
    }
    return handedBack;
}

Thread::Thread()
    : mId( 0 ), mInterval( kDefaultInterval ), mIdle( 0 ), mUseLock( 1 ), mLetGo( 0 ), mHandedBack( 0 ),
      mFate( kFateOpen )
{
    InitializeCriticalSection( &mLock );
    InitializeCriticalSection( &mOwnerLock );
}

Thread::~Thread()
{
    StopWithin( INFINITE );
    DestroyLock( &mOwnerLock );
    DestroyLock( &mLock );
}

bool Thread::Start( u32 interval, bool suspended )
{
    if( mHandle )
        return false;
    mStartEvent.Reset( CreateEventW( _null, FALSE, FALSE, _null ) );
    mStopEvent.Reset( CreateEventW( _null, TRUE, FALSE, _null ) );
    if( !mStartEvent || !mStopEvent )
    {
        Stop();
        return false;
    }
    // Set before the worker exists: a worker that runs at once must not see
    // the stop value left by an earlier Stop.
    __atomic_store_n( &mInterval, interval, __ATOMIC_SEQ_CST );
    // A Thread started again after a Stop begins with nothing decided.
    __atomic_store_n( &mFate, kFateOpen, __ATOMIC_SEQ_CST );
    {
        ScopedLock lock( mOwnerLock );
        mHandedBack = 0;
    }
    // The worker holds the module its code lies in for as long as it runs.
    HMODULE module = _null;
    GetModuleHandleExW( GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>( &Thread::WorkerEntry ),
                        &module );
    mModule.Reset( module );
    sLiveWorkers.fetch_add( 1 );
    DWORD id = 0;
    mHandle.Reset( CreateThread( _null, 0, &WorkerEntry, this, suspended ? CREATE_SUSPENDED : 0, &id ) );
    if( !mHandle )
    {
        sLiveWorkers.fetch_sub( 1 );
        mModule.Reset();
        Stop();
        return false;
    }
    mId = id;
    return true;
}

void Thread::AddTask( TaskFunc function, void* param1, void* param2 )
{
    if( IsStopRequested() )
        return;
    PushTask( *this, Task( function, param1, param2 ) );
}

bool Thread::Stop()
{
    return StopWithin( kStopBoundMs );
}

bool Thread::StopWithin( DWORD milliseconds )
{
    if( !mHandle || mId == 0 )
        return true;
    __atomic_exchange_n( &mInterval, kStopInterval, __ATOMIC_SEQ_CST );
    if( mId == GetCurrentThreadId() )
    {
        // A task cannot wait for its own worker to end; the worker ends after
        // it returns, and the owner's Stop closes the handles.
        return false;
    }
    // A worker that was started suspended and never resumed has run nothing:
    // it is woken only to end, its queued tasks dropped unrun. Holding the
    // lock keeps it from reading the queue before they are gone. A worker
    // that was resumed runs its first cycle whenever the stop comes, since a
    // task's parameters may own what only the task releases.
    {
        QueueLock lock( *this );
        DWORD suspended = ResumeThread( mHandle.Get() );
        if( suspended != static_cast<DWORD>( -1 ) && suspended > 0 )
            mTasks.Clear();
    }
    // The worker's sleeps are alertable: a queued call ends the one it is in
    // (between cycles, or a task's pause between attempts), so that the stop
    // is seen now instead of after up to a second of idle polling.
    QueueUserAPC( &EndSleep, mHandle.Get(), 0 );
    // The thread's own end counts too, so that a worker ended in any other
    // way cannot leave the caller waiting.
    HANDLE ends[2] = { mStopEvent.Get(), mHandle.Get() };
    if( WaitForMultipleObjects( 2, ends, FALSE, milliseconds ) == WAIT_TIMEOUT )
        return false;

    {
        QueueLock lock( *this );
        mTasks.Clear();
    }
    mStartEvent.Reset();
    mStopEvent.Reset();
    mHandle.Reset();
    mId = 0;
    return true;
}

bool Thread::IsStopRequested() const
{
    return __atomic_load_n( &mInterval, __ATOMIC_SEQ_CST ) == kStopInterval;
}

Thread::OwnerAccess::OwnerAccess( Thread* thread ) : mThread( thread ), mGranted( true )
{
    if( mThread != _null )
    {
        EnterCriticalSection( &mThread->mOwnerLock );
        mGranted = mThread->mLetGo == 0 && mThread->mHandedBack == 0;
    }
}

Thread::OwnerAccess::~OwnerAccess()
{
    if( mThread != _null )
        LeaveCriticalSection( &mThread->mOwnerLock );
}

bool Thread::HandBack()
{
    ScopedLock lock( mOwnerLock );
    mHandedBack = 1;
    return mLetGo == 0;
}

u32 Thread::CountLiveWorkers()
{
    return sLiveWorkers.load();
}

u32 Thread::ThreadProc( Thread* thread )
{
    SetEvent( thread->mStartEvent.Get() );
    for( ;; )
    {
        u32 count = QueuedCount( *thread );
        __atomic_exchange_n( &thread->mIdle, count == 0 ? 1u : 0u, __ATOMIC_SEQ_CST );

        // Only the tasks queued when the cycle began; later ones wait for the next.
        for( u32 i = 0; i < count; ++i )
        {
            Task task;
            if( !TakeFront( *thread, &task ) )
                break;
            RunTaskInsideBarrier( *thread, task );
            if( thread->IsStopRequested() )
                return thread->Finish();
        }

        // Read once: a stop requested from here on must not become the length
        // of the sleep.
        u32 interval = __atomic_load_n( &thread->mInterval, __ATOMIC_SEQ_CST );
        if( interval == kStopInterval )
            return thread->Finish();
        u64 sleep = QueuedCount( *thread ) == 0 ? u64( interval ) * 10 : u64( interval );
        SleepEx( static_cast<DWORD>( sleep < kLongestSleep ? sleep : kLongestSleep ), TRUE );
    }
}

void CloseHandleChecked( HANDLE* slot )
{
    if( *slot != _null && *slot != INVALID_HANDLE_VALUE )
        CloseHandle( *slot );
    *slot = _null;
}

void DestroyLock( CRITICAL_SECTION* lock )
{
    DeleteCriticalSection( lock );
}
