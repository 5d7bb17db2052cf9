#include "LoaderMarker.h"

#include "Common/StringFormatter.h"

String GetLoaderMarkerName( HMODULE module )
{
    return StringFormatter::FormatString( L"[ZentuLoader-%lx]",
                                          static_cast<u32>( reinterpret_cast<UINT_PTR>( module ) ) );
}
