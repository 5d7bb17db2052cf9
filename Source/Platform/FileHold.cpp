#include "Platform/FileHold.h"

UniqueFileHandle HoldFileUnchanged( StringPtr path )
{
    return UniqueFileHandle(
        CreateFileW( path.Str(), GENERIC_READ, FILE_SHARE_READ, _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null ) );
}
