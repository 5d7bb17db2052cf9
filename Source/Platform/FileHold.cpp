#include "Platform/FileHold.h"

UniqueFileHandle HoldFileUnchanged( StringPtr path )
{
    return UniqueFileHandle(
        CreateFileW( path.Str(), GENERIC_READ, FILE_SHARE_READ, _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null ) );
}

bool IsHeldFile( const UniqueFileHandle& held, StringPtr path )
{
    return held.IsValid() && IsOpenFileAt( held.Get(), path );
}

UniqueFileHandle OpenToAsk( StringPtr path )
{
    if( path.Length() == 0 )
        return UniqueFileHandle();
    // Backup semantics let a directory be opened too.
    return UniqueFileHandle( CreateFileW( path.Str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, _null,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, _null ) );
}

bool IsOpenFileAt( HANDLE file, StringPtr path )
{
    const UniqueFileHandle named = OpenToAsk( path );
    BY_HANDLE_FILE_INFORMATION fileIdentity = {};
    BY_HANDLE_FILE_INFORMATION namedIdentity = {};
    if( !named.IsValid() || !GetFileInformationByHandle( file, &fileIdentity ) ||
        !GetFileInformationByHandle( named.Get(), &namedIdentity ) )
        return false;
    return fileIdentity.dwVolumeSerialNumber == namedIdentity.dwVolumeSerialNumber &&
           fileIdentity.nFileIndexHigh == namedIdentity.nFileIndexHigh &&
           fileIdentity.nFileIndexLow == namedIdentity.nFileIndexLow;
}
