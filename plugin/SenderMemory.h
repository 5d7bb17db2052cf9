#pragma once

#include "Common/String.h"
#include "Common/Types.h"
#include "Platform/Windows.h"

#include <cstddef>

// The memory that the sender of one of the control window's private messages
// names (the call-script and page-URL messages carry pointers).
//
// A message sent by code of the window's own thread (the host itself, the
// game) comes from this process, and its pointers are good. A message sent
// from another thread may come from one of the game's own threads or from any
// other process on the desktop, whose pointers mean nothing here; the
// platform says which thread kind sent a message (InSendMessageEx), but not
// which process, so such a message is read and written only through the
// checks below. A posted message would pass for one of this thread's own: the
// control drops posted copies of these messages before they are dispatched
// (IsPrivateCall).
enum class Sender : u8
{
    kThisThread,  // a direct call on this thread: pointers of this process
    kOtherThread, // unknown process: every pointer checked
};

// Who sent the message that the calling window procedure handles now.
Sender GetSender();

// True for the call-script and the page-URL message. The game sends them and
// waits for the answer; a posted one comes from somewhere else.
bool IsPrivateCall( u32 message );

// Copies bytes from address into destination without faulting: false, with
// destination's contents undefined, when any of them is not readable memory
// of this process.
bool ReadSenderBytes( const void* address, void* destination, size_t bytes );

// The zero-terminated text at address: false when it cannot be read or has
// more than limit characters before its end.
bool ReadSenderText( const wchar_t* address, u32 limit, String& text );

// True when bytes at address are committed, writable memory that this
// process allocated for itself (a heap block, a stack): never a module's
// image, whose data the sender could turn against the code, nor a mapped
// file, nor memory that is not there.
bool IsSenderWritable( const void* address, size_t bytes );
