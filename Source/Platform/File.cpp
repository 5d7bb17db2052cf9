#include "Platform/File.h"

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/StringFormatter.h"
#include "Platform/Windows.h"

namespace
{

const wchar_t* const kSourcePath = L"..\\..\\Source\\Platform\\File";

// Leaves every other attribute as it was, so hidden or system files keep them.
void ClearReadOnly( StringPtr path )
{
    DWORD attributes = GetFileAttributesW( path.Str() );
    if( attributes != INVALID_FILE_ATTRIBUTES && ( attributes & FILE_ATTRIBUTE_READONLY ) != 0 )
        SetFileAttributesW( path.Str(), attributes & ~FILE_ATTRIBUTE_READONLY );
}

bool OpenReadWrite( File& file, StringPtr path, DWORD disposition )
{
    HANDLE handle = CreateFileW( path.Str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, _null, disposition,
                                 FILE_ATTRIBUTE_NORMAL, _null );
    file.mHandle = handle != INVALID_HANDLE_VALUE ? handle : _null;
    return file.mHandle != _null;
}

// A null buffer with bytes to move is reported (at the caller's line) and
// refused.
bool IsBufferGiven( const void* buffer, u32 line )
{
    LIB_ASSERT( buffer != _null, kSourcePath, line );
    return buffer != _null;
}

// The result of one read or write of count bytes: with countOut a short
// transfer is success and its count is stored there; without it only all
// count bytes are.
bool IsTransferDone( BOOL transferred, DWORD done, u32 count, u32* countOut )
{
    if( !transferred )
        return false;
    if( countOut != _null )
    {
        *countOut = done;
        return true;
    }
    return done == count;
}

bool IsSeparator( wchar_t character )
{
    return character == L'\\' || character == L'/';
}

} // namespace

void CloseFile( File& file )
{
    if( file.mHandle != _null )
    {
        CloseHandle( file.mHandle );
        file.mHandle = _null;
    }
}

bool File::Create( StringPtr path )
{
    CloseFile( *this );
    MakeDirectory( StringFormatter::GetDirectory( path, true ) );
    ClearReadOnly( path );
    return OpenReadWrite( *this, path, CREATE_ALWAYS );
}

bool File::Open( StringPtr path )
{
    CloseFile( *this );
    ClearReadOnly( path );
    return OpenReadWrite( *this, path, OPEN_EXISTING );
}

bool File::SetLength( u64 length )
{
    if( mHandle == _null )
        return false;
    LARGE_INTEGER zero = {};
    LARGE_INTEGER current = {};
    if( !SetFilePointerEx( mHandle, zero, &current, FILE_CURRENT ) )
        current.QuadPart = 0;
    LARGE_INTEGER target = {};
    target.QuadPart = static_cast<LONGLONG>( length );
    if( !SetFilePointerEx( mHandle, target, _null, FILE_BEGIN ) || !SetEndOfFile( mHandle ) )
        return false;
    return Seek( static_cast<u64>( current.QuadPart ) );
}

bool File::Seek( u64 position )
{
    if( mHandle == _null )
        return false;
    LARGE_INTEGER target = {};
    target.QuadPart = static_cast<LONGLONG>( position );
    return SetFilePointerEx( mHandle, target, _null, FILE_BEGIN ) != FALSE;
}

bool File::Read( void* buffer, u32 count, u32* countOut )
{
    if( countOut != _null )
        *countOut = 0;
    if( count == 0 )
        return true;
    if( mHandle == _null )
        return false;
    if( !IsBufferGiven( buffer, 644 ) )
        return false;
    DWORD done = 0;
    const BOOL transferred = ReadFile( mHandle, buffer, count, &done, _null );
    return IsTransferDone( transferred, done, count, countOut );
}

bool File::Write( const void* buffer, u32 count, u32* countOut )
{
    if( countOut != _null )
        *countOut = 0;
    if( mHandle == _null )
        return false;
    if( count == 0 )
        return true;
    if( !IsBufferGiven( buffer, 711 ) )
        return false;
    DWORD done = 0;
    const BOOL transferred = WriteFile( mHandle, buffer, count, &done, _null );
    return IsTransferDone( transferred, done, count, countOut );
}

bool File::ReadAll( MemoryBuffer& target, u64 largest )
{
    if( largest > kLargestWholeFile )
        largest = kLargestWholeFile;
    u64 size = 0;
    if( mHandle != _null )
    {
        LARGE_INTEGER length = {};
        if( GetFileSizeEx( mHandle, &length ) )
            size = static_cast<u64>( length.QuadPart );
        if( size > largest )
            return false;
    }
    target.Create( static_cast<u32>( size ) );
    if( size == 0 )
        return true;
    u8* buffer = target.GetData();
    LIB_ASSERT( buffer != _null, kSourcePath, 644 );
    if( buffer == _null )
        return false;
    DWORD done = 0;
    return ReadFile( mHandle, buffer, static_cast<DWORD>( size ), &done, _null ) && done == size;
}

bool FileReadFunc( void* data, u8* buffer, u32* size )
{
    if( data == _null || size == _null )
        return false;
    return static_cast<File*>( data )->Read( buffer, *size, size );
}

bool FileWriteFunc( void* data, u8* buffer, u32* size )
{
    if( data == _null || size == _null )
        return false;
    return static_cast<File*>( data )->Write( buffer, *size, size );
}

bool FileExists( StringPtr path )
{
    DWORD attributes = GetFileAttributesW( path.Str() );
    return attributes != INVALID_FILE_ATTRIBUTES && ( attributes & FILE_ATTRIBUTE_DIRECTORY ) == 0;
}

bool DirectoryExists( StringPtr path )
{
    DWORD attributes = GetFileAttributesW( path.Str() );
    return attributes != INVALID_FILE_ATTRIBUTES && ( attributes & FILE_ATTRIBUTE_DIRECTORY ) != 0;
}

bool MakeDirectory( StringPtr path )
{
    u32 length = path.Length();
    if( length == 0 )
        return false;
    if( DirectoryExists( path ) || path[length - 1] == L':' )
        return true;
    // A leading separator and the one after a drive colon end no level of
    // their own: "\" and "C:" are never created.
    for( u32 i = 1; i < length; ++i )
    {
        if( IsSeparator( path[i] ) && path[i - 1] != L':' )
        {
            String prefix( path, i );
            if( !DirectoryExists( prefix ) && !CreateDirectoryW( prefix.Str(), _null ) )
                return false;
        }
    }
    return CreateDirectoryW( path.Str(), _null ) != FALSE;
}
