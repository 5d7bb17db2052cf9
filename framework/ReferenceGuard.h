// Keeps a framework object alive for the length of a call that may give away
// its last reference from outside: a container's Close or DoVerb, a window
// message whose handling calls the page or the game, which may close the
// control and let it go before the call returns.
#pragma once

#include "framework/CCmdTarget.h"

// Adds one reference when made and gives it back when it goes, which may
// delete the object then. Window thread only, like the reference count.
class ReferenceGuard
{
public:
    explicit ReferenceGuard( CCmdTarget* target ) : mTarget( target ) { mTarget->ExternalAddRef(); }
    ~ReferenceGuard() { mTarget->ExternalRelease(); }
    ReferenceGuard( const ReferenceGuard& ) = delete;
    ReferenceGuard& operator=( const ReferenceGuard& ) = delete;

private:
    CCmdTarget* mTarget;
};
