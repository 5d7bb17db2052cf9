#pragma once

#include <atomic>

#include "Common/Types.h"
#include "Platform/Windows.h"
#include "ScopedSeam.h"

// The test programs' definitions of the download service's environment
// (Platform/WebServiceEnvironment.h), linked in place of the library's own.
namespace WebServiceSeam
{
// The most bytes a download's target may hold (WebService::kLargestTarget
// unless a test says otherwise).
extern std::atomic<u32> sLargestTarget;
// Called on the worker at the start of every transfer, when set.
extern std::atomic<void ( * )()> sBeforeTransfer;
} // namespace WebServiceSeam

// Limits download targets to largestTarget bytes for the life of the object.
// Downloads that run on after it ends see the limit of the product again.
class ScopedLargestTarget : public ScopedSeam<std::atomic<u32>, u32>
{
public:
    explicit ScopedLargestTarget( u32 largestTarget ) : ScopedSeam( WebServiceSeam::sLargestTarget, largestTarget ) {}
};

// Holds every transfer that starts while it lives at its start, ignoring any
// stop, as a name lookup that never answers does, until Release or the end
// of the object. A held transfer goes on after kLastResortMs in any case, so
// that code which waits for it without bound ends late, and fails its test,
// instead of hanging the test.
class ScopedSilentLookup
{
public:
    static constexpr DWORD kLastResortMs = 30000;

    ScopedSilentLookup() : mGate( ClosedGate() ), mSeam( WebServiceSeam::sBeforeTransfer, &Hold ) {}
    ~ScopedSilentLookup() { Release(); }

    ScopedSilentLookup( const ScopedSilentLookup& ) = delete;
    ScopedSilentLookup& operator=( const ScopedSilentLookup& ) = delete;

    // Lets every held transfer, and any that starts later, go on.
    void Release() { SetEvent( mGate ); }

    // Transfers held at this moment.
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
