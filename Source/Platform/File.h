#pragma once

#include "Common/StreamFunc.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

class MemoryBuffer;

// One operating-system file handle.
//
// Ownership: a File does not close its handle by itself, neither on
// destruction nor anywhere else. Its user closes mHandle with CloseHandle and
// sets it to null, on every path, before the File is given up. Create and Open
// close a handle the File still holds before they open anything, so a failed
// call leaves the File closed (mHandle null; the invalid-handle value is never
// stored).
//
// Failure: every operation reports failure as false; nothing is logged except
// the assertion "buffer != _null" for a null buffer with a non-zero count.
//
// Thread: a File is used by one thread at a time.
class File
{
public:
    // Whole-file reads refuse files longer than this many bytes.
    static constexpr u64 kLargestWholeFile = 0x7FFFFFFF;

    // Creates the file, or cuts an existing one to 0 bytes, for reading and
    // writing, others may only read. Missing directory levels are made first
    // and a read-only attribute is cleared; both stay when the open fails.
    bool Create( StringPtr path );

    // Opens an existing file for reading and writing at position 0, content
    // kept, others may only read. A read-only attribute is cleared first.
    bool Open( StringPtr path );

    // Cuts or lengthens the file to exactly length bytes, then restores the
    // position it had (even when that now lies past the end). False on a
    // closed File; on failure the position is not restored.
    bool SetLength( u64 length );

    // Moves to position bytes from the start. False on a closed File.
    bool Seek( u64 position );

    // Reads up to count bytes at the current position in one call. With
    // countOut, a short read (also 0 bytes at the end) is success and the
    // number of bytes read is stored there; without it, only all count bytes
    // are success. A count of 0 is success, even on a closed File.
    bool Read( void* buffer, u32 count, u32* countOut );

    // Writes count bytes at the current position in one call. With countOut
    // the number written is stored there; without it a short write fails. A
    // closed File fails, also for a count of 0.
    bool Write( const void* buffer, u32 count, u32* countOut );

    // Replaces target's contents with the file's bytes from the current
    // position, sized by the file's length. A file longer than largest (at
    // most kLargestWholeFile) is refused with target untouched, before
    // anything is allocated or read; a closed File gives an empty target and
    // true. On a failed read target holds a block of the file's size with
    // undefined content.
    bool ReadAll( MemoryBuffer& target, u64 largest = kLargestWholeFile );

    // The operating-system handle (a HANDLE), null when closed.
    void* mHandle = _null;
};

// Closes the File's handle when it holds one; mHandle is null afterwards.
void CloseFile( File& file );

// A File that one scope owns: closed when the scope ends, on every path.
class ScopedFile : public File
{
public:
    ScopedFile() = default;
    ~ScopedFile() { CloseFile( *this ); }

    ScopedFile( const ScopedFile& ) = delete;
    ScopedFile& operator=( const ScopedFile& ) = delete;
};

// StreamFunc adapters over a File (data is the address of the File): a read
// or write of *size bytes whose count comes back in *size. False when data is
// null or the call fails; the read gives true with *size 0 at the end.
bool FileReadFunc( void* data, u8* buffer, u32* size );
bool FileWriteFunc( void* data, u8* buffer, u32* size );

// True when the path names an existing entry that is not a directory.
bool FileExists( StringPtr path );

// True when the path names an existing directory.
bool DirectoryExists( StringPtr path );

// Makes the directory with all its missing parents. True when the path
// already was a directory or is a bare drive ("C:"); otherwise whether the
// final level could be created: a path ending in a separator that did not
// exist is made but gives false, a path naming a file gives false. Levels
// made before a failure stay.
bool MakeDirectory( StringPtr path );
