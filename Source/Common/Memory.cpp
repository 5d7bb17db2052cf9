#include "Common/Memory.h"

#include "Common/Log.h"
#include "Common/MemoryEnvironment.h"
#include "Platform/Windows.h"

#include <cstring>

namespace
{
// Set while this thread writes the out-of-memory report. The report formats
// its stamp and text into Strings from this same allocator; when those fail
// too they must fail quietly instead of reporting again without end.
thread_local bool tReporting = false;
} // namespace

void* Memory::HeapAlloc( u32 size )
{
    if( size == 0 || size > kLargestBlock )
        return _null;

    void* pointer = _null;
    if( size <= MemoryEnvironment::GetHeapLimit() )
        pointer = ::HeapAlloc( ::GetProcessHeap(), 0, size );

    if( pointer == _null && !tReporting )
    {
        tReporting = true;
        Log::ReportError( L"[QV] Out of memory" );
        LIB_ASSERT( pointer != _null, L"..\\..\\Source\\Common\\Memory", 101 );
        tReporting = false;
    }
    return pointer;
}

void Memory::HeapFree( void* block )
{
    if( block != _null )
        ::HeapFree( ::GetProcessHeap(), 0, block );
}

void Memory::MemCpy( void* destination, const void* source, u32 count )
{
    // memmove, not memcpy: a String assigned to itself copies its block onto
    // itself, which memcpy leaves undefined.
    if( count != 0 && destination != source )
        std::memmove( destination, source, count );
}

bool Memory::MemEqual( const void* first, const void* second, u32 count )
{
    return count == 0 || std::memcmp( first, second, count ) == 0;
}

void Memory::MemSet( void* destination, u8 value, u32 count )
{
    if( count != 0 )
        std::memset( destination, value, count );
}
