#pragma once

#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

class MemoryBuffer;

// Free functions over paths: whole files, removal and renaming, the working
// directory, directory trees, enumeration, the compressed-file container on
// disk, file digests, free space and program resources.
//
// None keeps state; any thread may call them (the working directory is shared
// by the whole process). Failure comes back as false, "", 0 or an all-zero
// digest; nothing is logged or thrown. Paths are joined as "dir\name". Every
// file these functions open is closed again before they return.

// Called for every reported entry of an enumeration with the entry's name
// (bare, or "prefix\name" when the enumeration carries a prefix, cut to 1023
// characters) and the two context values handed through unchanged. The result
// is not looked at: an enumeration always runs to its end.
typedef bool ( *FileEnumCallback )( StringPtr name, void* context1, void* context2 );

// Writes size bytes of data as the whole content of the file (an existing one
// is overwritten in place, a missing one created with its directory levels;
// a read-only attribute is cleared). Null data only sets the length. A file
// that could not be written completely stays at the length size.
bool SaveFile( StringPtr path, const void* data, u32 size );
bool SaveFile( StringPtr path, const MemoryBuffer& buffer );

// Replaces target's contents with the file's bytes and sets target.mName to
// the path. A file that cannot be opened, or is longer than 0x7FFFFFFF
// bytes, leaves target untouched; a failed read leaves its content undefined
// and mName unchanged.
bool LoadFile( StringPtr path, MemoryBuffer& target );
// The same for a file whose size the caller bounds: a file longer than
// largest bytes is not read at all and leaves target untouched.
bool LoadFile( StringPtr path, MemoryBuffer& target, u64 largest );

// True when the file system takes the two texts for the same name: equal but
// for letter case, by the platform's own case table. Nothing else is resolved
// (short names, trailing dots or blanks, "." and ".." levels, separators).
bool IsSamePathText( StringPtr first, StringPtr second );

// True when both paths name an existing entry and it is one and the same
// (same volume and file index), however each path is spelt. Opens the entries
// without access to their content, so it disturbs no other opener.
bool IsSameFile( StringPtr first, StringPtr second );

// Clears the attributes of the path and deletes the file.
bool RemoveFile( StringPtr path );

// Moves an existing file (not a directory) to target, replacing an existing
// target, on the same volume; missing directory levels of target are made.
bool RenameFile( StringPtr source, StringPtr target );

// The process's current directory; "" when it cannot be read or needs more
// than 1023 characters.
String GetWorkingDirectory();

// Makes the directory (with its missing levels) and makes it the process's
// current directory.
bool SetWorkingDirectory( StringPtr path );

// Deletes the directory with every file and subdirectory below it, read-only
// entries included. False for an empty path or one that is not a directory;
// otherwise whether the directory itself could be removed at the end.
bool DeleteDirectoryTree( StringPtr path );

// Reports every file of directory (not "." or "..", not directories), in the
// platform's order, adding one to *count for each; count must not be null.
// A null callback only counts. A directory that cannot be listed reports
// nothing.
void EnumerateFiles( StringPtr directory, u32* count, FileEnumCallback callback, void* context1, void* context2,
                     StringPtr prefix );

// With files true: the files of directory and, with recurse, those of every
// subdirectory, named relative to the start. With files false: the
// subdirectories (with recurse, each after everything below it).
void EnumerateEntries( StringPtr directory, u32* count, FileEnumCallback callback, void* context1, void* context2,
                       bool files, bool recurse, StringPtr prefix );

// Reports the bare name of every immediate subdirectory; returns how many.
u32 EnumerateDirectories( StringPtr directory, FileEnumCallback callback, void* context1, void* context2 );

// Calls callback (when not null) with name, or with "prefix\name" when prefix
// is not empty.
void InvokeFileCallback( StringPtr name, FileEnumCallback callback, void* context1, void* context2, StringPtr prefix );

// Enumeration callbacks of DeleteDirectoryTree: context1 is the directory's
// text (const wchar_t*); they delete "directory\name" and always return true.
bool DeleteFileCallback( StringPtr name, void* context1, void* context2 );
bool DeleteDirectoryCallback( StringPtr name, void* context1, void* context2 );

// True when the file has at least the container's 20-byte header and begins
// with its magic.
bool IsCompressedFile( StringPtr path );

// Unpacks a file in the compressed-file container in place (through
// "path.tmp"). A file that is not compressed gives true and is not changed.
// On any failure the compressed file stays as it was and the temporary file
// is removed.
bool DecompressFile( StringPtr path );
// The same for a file whose unpacked size the caller bounds: a container
// whose header states more than largest bytes is refused before anything is
// written, and one whose stream would unpack to more fails once it would
// pass them.
bool DecompressFile( StringPtr path, u32 largest );

// The library's MD5 of the file's content (total length the file's size);
// all zero when the file cannot be opened or read.
MD5Digest ComputeFileMD5( StringPtr path );

// Bytes available to the caller on the volume of path; 0 on failure. A
// missing directory is made for the query and removed again afterwards
// (missing parent levels made for it stay).
u64 GetFreeDiskSpace( StringPtr path );

// Copies the resource of type "RARIZIZU" named name from module (an HMODULE)
// into target, which then owns the copy. False for an empty name or a
// missing, empty or unloadable resource; target is then untouched.
bool LoadResourceData( void* module, StringPtr name, MemoryBuffer& target );
