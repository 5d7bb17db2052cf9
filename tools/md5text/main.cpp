// md5text: prints the MD5 text of a file as the plug-in compares it (the
// library's own MD5 and its text form), so that a build or a page can name
// the digest of a loader it serves.
//
//   md5text FILE
//
// Exits with 0 and one line of 32 hexadecimal digits, 1 when the file cannot
// be read, 2 on a usage error.
#include "Common/MD5.h"
#include "Platform/File.h"
#include "Platform/FileSystem.h"

#include <cstdio>

int wmain( int argc, wchar_t** argv )
{
    if( argc != 2 )
    {
        fputs( "usage: md5text FILE\n", stderr );
        return 2;
    }
    if( !FileExists( StringPtr( argv[1] ) ) )
    {
        fputs( "md5text: cannot read the file\n", stderr );
        return 1;
    }
    MD5Digest digest = ComputeFileMD5( StringPtr( argv[1] ) );
    if( digest == MD5Digest() )
    {
        fputs( "md5text: cannot read the file\n", stderr );
        return 1;
    }
    printf( "%ls\n", MD5::ToString( digest ).Str() );
    return 0;
}
