#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"
#include "ScopedSeam.h"

#include <atomic>

// Holds every call that a seam of the code under test makes while the object
// lives (a worker at the start of a transfer or an unpack, say), ignoring
// any stop, until Release or the end of the object. A held call goes on
// after kLastResortMs in any case, so that code which waits for it without
// bound ends late, and fails its test, instead of hanging the test. Tag
// gives each kind of seam a gate of its own.
template <typename Tag>
class ScopedHeldCalls
{
public:
    static constexpr DWORD kLastResortMs = 30000;

    explicit ScopedHeldCalls( std::atomic<void ( * )()>& seam ) : mGate( ClosedGate() ), mSeam( seam, &Hold ) {}
    ~ScopedHeldCalls() { Release(); }

    ScopedHeldCalls( const ScopedHeldCalls& ) = delete;
    ScopedHeldCalls& operator=( const ScopedHeldCalls& ) = delete;

    // Lets every held call, and any that comes later, go on.
    void Release() { SetEvent( mGate ); }

    // Calls held at this moment.
    static u32 Held() { return HeldCount().load(); }

private:
    // Both live as long as the program: a held worker may leave Hold after
    // the object has ended.
    static HANDLE Gate()
    {
        static HANDLE gate = CreateEventW( _null, TRUE, TRUE, _null );
        return gate;
    }
    static HANDLE ClosedGate()
    {
        ResetEvent( Gate() );
        return Gate();
    }
    static std::atomic<u32>& HeldCount()
    {
        static std::atomic<u32> held{ 0 };
        return held;
    }

    static void Hold()
    {
        ++HeldCount();
        WaitForSingleObject( Gate(), kLastResortMs );
        --HeldCount();
    }

    HANDLE mGate; // closed before the seam is set
    ScopedSeam<std::atomic<void ( * )()>, void ( * )()> mSeam;
};
