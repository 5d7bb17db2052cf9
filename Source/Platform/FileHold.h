#pragma once

#include "Common/StringPtr.h"
#include "Platform/UniqueHandle.h"

// Opens an existing file for reading and lets others share only reading:
// while the handle is held, no one can write to, truncate, rename or delete
// the file, and readers (the platform's library loader among them) can still
// open it. Invalid when the file is missing or someone already has it open
// for writing or deleting. Any thread.
UniqueFileHandle HoldFileUnchanged( StringPtr path );

// True when path names the very file that held is open on: the same volume
// serial number and file index. False when either cannot be asked, so a
// name that cannot be opened is never taken for the held file. Any thread.
bool IsHeldFile( const UniqueFileHandle& held, StringPtr path );

// Opens an existing entry, directories included, only to ask about it: no
// access to its content and every sharing, so it never conflicts with a hold
// or with anyone else's use. Invalid for an empty path. Any thread.
UniqueFileHandle OpenToAsk( StringPtr path );

// True when path names the entry that file is open on: the same volume serial
// number and file index, however path is spelt. False when either cannot be
// asked. Any thread.
bool IsOpenFileAt( HANDLE file, StringPtr path );
