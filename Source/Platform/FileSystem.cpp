#include "Platform/FileSystem.h"

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Platform/File.h"
#include "Platform/FileHold.h"
#include "Platform/UniqueHandle.h"
#include "Platform/Windows.h"

namespace
{

const u32 kCompressedHeaderSize = 20;
const u32 kDigestPieceSize = 65536;
const u32 kJoinedNameUnits = 1024;
const u32 kWorkingDirectoryUnits = 1024;

// Readers open the file directly: read access only, and others may go on
// reading and writing it meanwhile.
bool OpenForReading( File& file, StringPtr path )
{
    HANDLE handle = CreateFileW( path.Str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, _null, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, _null );
    file.mHandle = handle != INVALID_HANDLE_VALUE ? handle : _null;
    return file.mHandle != _null;
}

// 0 when the size cannot be read.
u64 GetSize( const File& file )
{
    LARGE_INTEGER size = {};
    if( !GetFileSizeEx( file.mHandle, &size ) )
        return 0;
    return static_cast<u64>( size.QuadPart );
}

String WithoutTrailingSeparators( StringPtr path )
{
    String copy( path );
    copy.TrimRight( L'\\', true );
    copy.TrimRight( L'/', true );
    return copy;
}

String Join( StringPtr directory, StringPtr name )
{
    return StringFormatter::FormatString( L"%ls\\%ls", directory.Str(), name.Str() );
}

bool IsDotEntry( const wchar_t* name )
{
    return ( name[0] == L'.' && name[1] == 0 ) || ( name[0] == L'.' && name[1] == L'.' && name[2] == 0 );
}

// Calls visit for every entry of directory except "." and "..", in the
// platform's order; a directory that cannot be listed gives no call.
template <typename Visit>
void ListDirectory( StringPtr directory, Visit visit )
{
    String pattern = StringFormatter::FormatString( L"%ls\\*.*", directory.Str() );
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search( FindFirstFileW( pattern.Str(), &entry ) );
    if( !search )
        return;
    do
    {
        if( !IsDotEntry( entry.cFileName ) )
            visit( entry );
    } while( FindNextFileW( search.Get(), &entry ) );
}

bool IsDirectoryEntry( const WIN32_FIND_DATAW& entry )
{
    return ( entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ) != 0;
}

} // namespace

bool SaveFile( StringPtr path, const void* data, u32 size )
{
    ScopedFile file;
    if( !file.Open( path ) && !file.Create( path ) )
        return false;
    bool saved = file.SetLength( size );
    if( saved && data != _null && size != 0 )
        saved = file.Write( data, size, _null );
    return saved;
}

bool SaveFile( StringPtr path, const MemoryBuffer& buffer )
{
    return SaveFile( path, buffer.GetData(), buffer.GetSize() );
}

bool LoadFile( StringPtr path, MemoryBuffer& target )
{
    return LoadFile( path, target, File::kLargestWholeFile );
}

bool LoadFile( StringPtr path, MemoryBuffer& target, u64 largest )
{
    ScopedFile file;
    if( !OpenForReading( file, path ) )
        return false;
    bool loaded = file.ReadAll( target, largest );
    if( loaded )
        target.mName = path;
    return loaded;
}

bool IsSamePathText( StringPtr first, StringPtr second )
{
    return CompareStringOrdinal( first.Str(), -1, second.Str(), -1, TRUE ) == CSTR_EQUAL;
}

bool IsSameFile( StringPtr first, StringPtr second )
{
    const UniqueFileHandle entry = OpenToAsk( first );
    return entry.IsValid() && IsOpenFileAt( entry.Get(), second );
}

bool RemoveFile( StringPtr path )
{
    SetFileAttributesW( path.Str(), FILE_ATTRIBUTE_NORMAL );
    return DeleteFileW( path.Str() ) != FALSE;
}

bool RenameFile( StringPtr source, StringPtr target )
{
    if( !FileExists( source ) )
        return false;
    MakeDirectory( StringFormatter::GetDirectory( target, true ) );
    return MoveFileExW( source.Str(), target.Str(), MOVEFILE_REPLACE_EXISTING ) != FALSE;
}

String GetWorkingDirectory()
{
    wchar_t buffer[kWorkingDirectoryUnits];
    // The call returns the size it needs, terminator included, when the
    // buffer is too small, and 0 on failure.
    DWORD length = GetCurrentDirectoryW( kWorkingDirectoryUnits, buffer );
    if( length == 0 || length >= kWorkingDirectoryUnits )
        return String();
    return String( buffer, length );
}

bool SetWorkingDirectory( StringPtr path )
{
    MakeDirectory( path );
    return SetCurrentDirectoryW( path.Str() ) != FALSE;
}

bool DeleteDirectoryTree( StringPtr path )
{
    if( path.Length() == 0 || !DirectoryExists( path ) )
        return false;
    void* directory = const_cast<wchar_t*>( path.Str() );
    u32 count = 0;
    EnumerateFiles( WithoutTrailingSeparators( path ), &count, DeleteFileCallback, directory, _null, StringPtr() );
    EnumerateDirectories( path, DeleteDirectoryCallback, directory, _null );
    SetFileAttributesW( path.Str(), FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY );
    return RemoveDirectoryW( path.Str() ) != FALSE;
}

bool DeleteFileCallback( StringPtr name, void* context1, void* context2 )
{
    String path = Join( static_cast<const wchar_t*>( context1 ), name );
    RemoveFile( path );
    return true;
}

bool DeleteDirectoryCallback( StringPtr name, void* context1, void* context2 )
{
    DeleteDirectoryTree( Join( static_cast<const wchar_t*>( context1 ), name ) );
    return true;
}

void InvokeFileCallback( StringPtr name, FileEnumCallback callback, void* context1, void* context2, StringPtr prefix )
{
    if( callback == _null )
        return;
    if( prefix.Length() == 0 )
    {
        callback( name, context1, context2 );
        return;
    }
    wchar_t joined[kJoinedNameUnits];
    callback( StringFormatter::FormatBuffer( joined, kJoinedNameUnits, L"%ls\\%ls", prefix.Str(), name.Str() ),
              context1, context2 );
}

void EnumerateFiles( StringPtr directory, u32* count, FileEnumCallback callback, void* context1, void* context2,
                     StringPtr prefix )
{
    if( directory.Length() == 0 )
        return;
    ListDirectory( directory,
                   [&]( const WIN32_FIND_DATAW& entry )
                   {
                       if( !IsDirectoryEntry( entry ) )
                       {
                           ++*count;
                           InvokeFileCallback( entry.cFileName, callback, context1, context2, prefix );
                       }
                   } );
}

void EnumerateEntries( StringPtr directory, u32* count, FileEnumCallback callback, void* context1, void* context2,
                       bool files, bool recurse, StringPtr prefix )
{
    if( directory.Length() == 0 )
        return;
    if( files )
        EnumerateFiles( directory, count, callback, context1, context2, prefix );
    ListDirectory( directory,
                   [&]( const WIN32_FIND_DATAW& entry )
                   {
                       if( !IsDirectoryEntry( entry ) )
                           return;
                       if( recurse )
                       {
                           String child = Join( directory, entry.cFileName );
                           String childPrefix =
                               prefix.Length() == 0 ? String( entry.cFileName ) : Join( prefix, entry.cFileName );
                           EnumerateEntries( child, count, callback, context1, context2, files, recurse, childPrefix );
                       }
                       if( !files )
                       {
                           ++*count;
                           InvokeFileCallback( entry.cFileName, callback, context1, context2, prefix );
                       }
                   } );
}

u32 EnumerateDirectories( StringPtr directory, FileEnumCallback callback, void* context1, void* context2 )
{
    u32 count = 0;
    EnumerateEntries( WithoutTrailingSeparators( directory ), &count, callback, context1, context2, false, false,
                      StringPtr() );
    return count;
}

bool IsCompressedFile( StringPtr path )
{
    ScopedFile file;
    if( !OpenForReading( file, path ) )
        return false;
    u8 header[kCompressedHeaderSize];
    bool compressed = GetSize( file ) >= kCompressedHeaderSize && file.Read( header, kCompressedHeaderSize, _null ) &&
                      Compression::IsCompressed( header, kCompressedHeaderSize );
    return compressed;
}

bool DecompressFile( StringPtr path )
{
    return DecompressFile( path, Compression::kLargestUnpackedSize );
}

bool DecompressFile( StringPtr path, u32 largest )
{
    if( !IsCompressedFile( path ) )
        return true;
    ScopedFile source;
    if( !source.Open( path ) )
        return false;
    if( GetSize( source ) > File::kLargestWholeFile )
        return false;
    String temporaryPath = StringFormatter::FormatString( L"%ls.tmp", path.Str() );
    ScopedFile temporary;
    if( !temporary.Create( temporaryPath ) )
        return false;
    bool unpacked = Compression::DecompressStream( FileReadFunc, &source, FileWriteFunc, &temporary, largest );
    // Both are closed before the move, which a file still open would block.
    CloseFile( source );
    CloseFile( temporary );
    // The compressed file is replaced only by a complete result, in one move.
    if( !unpacked || !RenameFile( temporaryPath, path ) )
    {
        RemoveFile( temporaryPath );
        return false;
    }
    return true;
}

MD5Digest ComputeFileMD5( StringPtr path )
{
    ScopedFile file;
    if( !OpenForReading( file, path ) )
        return MD5Digest();
    u32 total = static_cast<u32>( GetSize( file ) );
    MemoryBuffer piece;
    piece.Create( kDigestPieceSize );
    MD5Digest digest;
    bool first = true;
    for( ;; )
    {
        u32 done = 0;
        if( !file.Read( piece.GetData(), kDigestPieceSize, &done ) )
            return MD5Digest();
        if( done == 0 )
            break;
        digest =
            first ? MD5::Compute( piece.GetData(), done, total ) : MD5::Process( digest, piece.GetData(), done, total );
        first = false;
    }
    if( first )
        return MD5::Compute( _null, 0, MD5::kWholeMessage );
    return digest;
}

u64 GetFreeDiskSpace( StringPtr path )
{
    bool made = false;
    if( !DirectoryExists( path ) )
    {
        MakeDirectory( path );
        made = true;
    }
    ULARGE_INTEGER available = {};
    if( !GetDiskFreeSpaceExW( path.Str(), &available, _null, _null ) )
        available.QuadPart = 0;
    if( made )
        DeleteDirectoryTree( path );
    return available.QuadPart;
}

bool LoadResourceData( void* module, StringPtr name, MemoryBuffer& target )
{
    if( name.Length() == 0 )
        return false;
    HMODULE instance = static_cast<HMODULE>( module );
    HRSRC resource = FindResourceW( instance, name.Str(), L"RARIZIZU" );
    if( resource == _null )
        return false;
    DWORD size = SizeofResource( instance, resource );
    if( size == 0 )
        return false;
    HGLOBAL loaded = LoadResource( instance, resource );
    const void* bytes = loaded != _null ? LockResource( loaded ) : _null;
    if( bytes == _null )
        return false;
    target.Assign( bytes, size, true );
    return true;
}
