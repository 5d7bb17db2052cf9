// A processor fault (an access violation, an illegal instruction, ...) is no
// C++ exception: catch clauses and destructors do not see it. When the
// platform ends a faulting window message with its own handler, as it does for
// messages sent from another thread, the frames it leaves run no cleanups, so
// a reference they held is never given back. RunInsideFaultBarrier ends such a
// fault at its own frame instead: the code around it goes on and gives back
// what it holds.
#pragma once

#include "Common/Types.h"

extern "C"
{
    // Runs body( context ): true when it returned, false when a processor
    // fault ended it. What the frames between the fault and the barrier held
    // is lost with them (their destructors do not run); C++ exceptions pass
    // through untouched. Any thread.
    bool FaultBarrierCall( void ( *body )( void* context ), void* context );
}

// FaultBarrierCall on a callable object.
template <typename Body>
bool RunInsideFaultBarrier( Body& body )
{
    return FaultBarrierCall( []( void* context ) { ( *static_cast<Body*>( context ) )(); }, &body );
}
