#pragma once

#include "Common/StringPtr.h"
#include "Platform/UniqueHandle.h"

// Opens an existing file for reading and lets others share only reading:
// while the handle is held, no one can write to, truncate, rename or delete
// the file, and readers (the platform's library loader among them) can still
// open it. Invalid when the file is missing or someone already has it open
// for writing or deleting. Any thread.
UniqueFileHandle HoldFileUnchanged( StringPtr path );
