#pragma once

#include "Common/Queue.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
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
// Ownership: the Thread owns its thread handle, its two events, its lock and
// the queue storage, never the parameters of its tasks; tasks still queued at
// a stop are dropped unrun.
//
// Thread: the owner makes, starts, stops and destroys the Thread; the worker
// runs the tasks. AddTask may be called from any thread, tasks included. A
// task observes a stop request with IsStopRequested. Stop (and so the
// destructor) blocks until the worker has ended: for the rest of the running
// task, or for the rest of the current sleep and, when tasks are queued, the
// first task of the next cycle. Stop must not be called from a task of its
// own Thread; there it only requests the stop.
class Thread
{
public:
    // The value of mInterval that requests a stop.
    static constexpr u32 kStopInterval = 0xFFFFFFFF;

    // The poll interval of RunInNewThread, in milliseconds.
    static constexpr u32 kDefaultInterval = 100;

    // Makes a Thread (ordinary allocator) with one task and starts it at the
    // default interval. The caller owns the result and destroys it with
    // delete, which stops the worker. Null on failure; the parameters are then
    // untouched and still the caller's.
    static Thread* RunInNewThread( TaskFunc function, void* param1, void* param2 );

    Thread();
    ~Thread();

    Thread( const Thread& ) = delete;
    Thread& operator=( const Thread& ) = delete;

    // Creates the events and the worker, suspended when asked (ResumeThread
    // on mHandle then lets it run). False when already started or when an
    // event or the thread cannot be created.
    bool Start( u32 interval, bool suspended );

    // Queues a task at the tail; ignored once a stop has been requested.
    void AddTask( TaskFunc function, void* param1, void* param2 );

    // Requests the stop, waits for the worker's end, empties the queue and
    // closes the handles. Does nothing on a Thread that is not started. A
    // resumed worker always runs its first cycle first; one started suspended
    // and never resumed is woken only to end, its tasks dropped unrun.
    void Stop();

    // True once a stop has been requested; any thread may ask.
    bool IsStopRequested() const;

    // The worker's poll loop. Always returns 0.
    static u32 ThreadProc( Thread* thread );

    // Read them freely; only the Thread writes them.
    HANDLE mHandle;         // null while not started and after Stop
    u64 mId;                // the worker's thread id; 0 while not started
    u32 mInterval;          // milliseconds, or kStopInterval; atomic access only
    u32 mIdle;              // 1 when the last cycle began with an empty queue; atomic access only
    CRITICAL_SECTION mLock; // guards mTasks and nothing else
    u8 mUseLock;            // 1: mLock is taken around every queue operation
    HANDLE mStartEvent;     // auto-reset; set by the worker when it begins
    HANDLE mStopEvent;      // manual-reset; set by the worker as its last act
    Queue<Task> mTasks;
};

// Closes the handle in the slot unless it is null or INVALID_HANDLE_VALUE,
// then sets the slot to null.
void CloseHandleChecked( HANDLE* slot );

void DestroyLock( CRITICAL_SECTION* lock );

// Closes the slot's previous handle as CloseHandleChecked does, then creates
// an event (unnamed when name is empty) into the slot. True when it was
// created; the slot is null otherwise.
bool CreateEventHandle( HANDLE* slot, bool manualReset, bool initiallySet, StringPtr name );
