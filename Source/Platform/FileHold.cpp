#include "Platform/FileHold.h"

UniqueFileHandle HoldFileUnchanged( StringPtr path )
{
    return UniqueFileHandle(
        CreateFileW( path.Str(), GENERIC_READ, FILE_SHARE_READ, _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null ) );
}

bool IsHeldFile( const UniqueFileHandle& held, StringPtr path )
{
    if( !held.IsValid() || path.Length() == 0 )
        return false;
    // No data access and every sharing: the question never conflicts with the
    // hold or with anyone else's use of the file.
    const UniqueFileHandle named( CreateFileW( path.Str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null ) );
    BY_HANDLE_FILE_INFORMATION heldIdentity = {};
    BY_HANDLE_FILE_INFORMATION namedIdentity = {};
    if( !named.IsValid() || !GetFileInformationByHandle( held.Get(), &heldIdentity ) ||
        !GetFileInformationByHandle( named.Get(), &namedIdentity ) )
        return false;
    return heldIdentity.dwVolumeSerialNumber == namedIdentity.dwVolumeSerialNumber &&
           heldIdentity.nFileIndexHigh == namedIdentity.nFileIndexHigh &&
           heldIdentity.nFileIndexLow == namedIdentity.nFileIndexLow;
}
