#pragma once

#include "Common/Queue.h"
#include "Common/Types.h"
#include "Platform/UniqueHandle.h"
#include "Platform/Windows.h"

class Thread;

// A task's work, run on the worker with its Thread and the two parameters of
// the task. True puts the task back at the tail of the queue; false drops it.
typedef bool ( *TaskFunc )( Thread* thread, void* param1, void* param2 );

// One queued unit of work, copied by value into and out of the queue. The
// parameters belong to whoever queued the task.
struct Task
{
    Task() : mFunction( _null ), mParam1( _null ), mParam2( _null ) {}
    Task( TaskFunc function, void* param1, void* param2 ) : mFunction( function ), mParam1( param1 ), mParam2( param2 )
    {
    }

    TaskFunc mFunction; // null: dropped without a call
    void* mParam1;
    void* mParam2;
};

// A worker thread that polls a queue of tasks. Each cycle runs the tasks that
// were queued when it began, in order, then sleeps (alertably) for the
// interval, or ten times the interval while the queue is empty. A stop
// request is seen after each task and before each sleep.
//
// Ownership: the Thread owns its thread handle, its two events, its locks and
// the queue storage, never the parameters of its tasks; tasks still queued at
// a stop are dropped unrun. Each worker holds a reference on the module its
// code lies in until it has left that code, and counts among the live
// workers (CountLiveWorkers) until then.
//
// Thread: the owner makes, starts, stops and destroys the Thread; the worker
// runs the tasks. AddTask may be called from any thread, tasks included. A
// task observes a stop request with IsStopRequested. Stop waits at most
// kStopBoundMs for the worker's end; the destructor waits for it however long
// it takes; Dismiss never waits longer than the bound: a worker that is still
// running then (a task held in a call that cannot be stopped) is let go and
// frees the Thread itself when it ends. A task writes into its owner's memory
// only under an OwnerAccess, so that a let-go worker never touches it again.
//
// Failure: a task that throws (out of memory, say) ends as failed: it is
// dropped as if it had answered false, and its worker lives on. Like every
// ordinary allocation, making a Thread or growing its queue throws
// std::bad_alloc when there is no memory.
class Thread
{
public:
    // The value of mInterval that requests a stop.
    static constexpr u32 kStopInterval = 0xFFFFFFFF;

    // The poll interval of RunInNewThread, in milliseconds.
    static constexpr u32 kDefaultInterval = 100;

    // The longest that Stop and Dismiss wait for the worker's end. A task
    // that watches IsStopRequested ends well within it (a download in about
    // 200 ms).
    static constexpr u32 kStopBoundMs = 1000;

    // Makes a Thread (ordinary allocator) with one task and starts it at the
    // default interval. The caller owns the result and destroys it with
    // delete, which stops the worker, or with Dismiss. Null when the worker
    // cannot be started, std::bad_alloc without memory; the parameters are
    // then untouched and still the caller's.
    static Thread* RunInNewThread( TaskFunc function, void* param1, void* param2 );

    // Stops the worker of a Thread made with new (as RunInNewThread makes
    // them) and frees the Thread, waiting at most kStopBoundMs. A worker that
    // has not ended by then is let go: it runs on to its end by itself and
    // frees the Thread there; from now on its tasks are refused every
    // OwnerAccess and keep what their owner lent them (HandBack). True when
    // everything the tasks borrowed is the owner's again (the worker ended
    // within the bound, or its task had handed back); false when it went with
    // the let-go worker, which frees it. *slot is null afterwards; a null
    // Thread gives true. The owner's thread only.
    [[nodiscard]] static bool Dismiss( Thread** slot );

    Thread();
    // Stops the worker and waits for its end without bound, since the worker
    // runs on this object; an owner that must not block uses Dismiss.
    ~Thread();

    Thread( const Thread& ) = delete;
    Thread& operator=( const Thread& ) = delete;

    // Creates the events and the worker, suspended when asked (ResumeThread
    // on mHandle then lets it run). False when already started or when an
    // event or the thread cannot be created.
    bool Start( u32 interval, bool suspended );

    // Queues a task at the tail; ignored once a stop has been requested.
    void AddTask( TaskFunc function, void* param1, void* param2 );

    // Requests the stop and waits at most kStopBoundMs for the worker's end.
    // Once it has ended, empties the queue, closes the handles and returns
    // true; a worker still running returns false and leaves the Thread
    // stopping (a later Stop waits again). True at once on a Thread that is
    // not started. A resumed worker always runs its first cycle first; one
    // started suspended and never resumed is woken only to end, its tasks
    // dropped unrun. From a task of its own Thread it only requests the stop
    // (false).
    bool Stop();

    // True once a stop has been requested; any thread may ask.
    bool IsStopRequested() const;

    // Held by a task (on its worker) for one write into its owner's memory,
    // such as a download's target and progress. While one is held the owner
    // cannot let the worker go, and once it has let it go (or the task has
    // handed back) none is granted: the task then writes nothing. Hold it
    // only for the write itself, never across a wait. A null Thread (a task
    // run on its caller's own thread) is always granted.
    class OwnerAccess
    {
    public:
        explicit OwnerAccess( Thread* thread );
        ~OwnerAccess();
        OwnerAccess( const OwnerAccess& ) = delete;
        OwnerAccess& operator=( const OwnerAccess& ) = delete;

        bool IsGranted() const { return mGranted; }

    private:
        Thread* mThread;
        bool mGranted;
    };

    // Called by a task (on its worker) that has finished with its owner's
    // memory and with what its owner lent it (a download's session): true
    // when the owner still holds the Thread, which then has all of it back;
    // false when the owner has let the worker go, which leaves what was lent
    // to the task to free. No OwnerAccess is granted afterwards. For a Thread
    // that runs one such task.
    bool HandBack();

    // Workers of this module that have started and not yet ended, let-go
    // ones included. Any thread.
    static u32 CountLiveWorkers();

    // The worker's poll loop. Always returns 0.
    static u32 ThreadProc( Thread* thread );

    // Read them freely; only the Thread writes them. The Thread owns the
    // three handles: they are closed with it, or when Stop has seen the end.
    UniqueKernelHandle mHandle;     // null while not started and after Stop
    u64 mId;                        // the worker's thread id; 0 while not started
    u32 mInterval;                  // milliseconds, or kStopInterval; atomic access only
    u32 mIdle;                      // 1 when the last cycle began with an empty queue; atomic access only
    CRITICAL_SECTION mLock;         // guards mTasks and nothing else
    u8 mUseLock;                    // 1: mLock is taken around every queue operation
    UniqueKernelHandle mStartEvent; // auto-reset; set by the worker when it begins
    UniqueKernelHandle mStopEvent;  // manual-reset; set by the worker as its last act
    Queue<Task> mTasks;

private:
    static DWORD WINAPI WorkerEntry( void* argument );

    // Waits at most milliseconds (INFINITE: without bound) for the end.
    bool StopWithin( DWORD milliseconds );
    // The worker's last act: sets the stop event for its owner, or frees the
    // Thread when the owner has let it go. Returns 0.
    u32 Finish();

    CRITICAL_SECTION mOwnerLock; // guards mLetGo and mHandedBack
    u8 mLetGo;                   // 1: the owner has let the worker go
    u8 mHandedBack;              // 1: the task has finished with its owner's memory
    u32 mFate;                   // who frees the Thread; atomic access only
    UniqueModule mModule;        // the worker's module reference until it starts
};

// Closes the handle in the slot unless it is null or INVALID_HANDLE_VALUE,
// then sets the slot to null. For a slot that its caller hands in (the
// launch's process and thread handles); a handle of our own has an owner.
void CloseHandleChecked( HANDLE* slot );

void DestroyLock( CRITICAL_SECTION* lock );
