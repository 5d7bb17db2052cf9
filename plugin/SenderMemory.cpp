#include "SenderMemory.h"

#include "ControlMessages.h"

#include <vector>

namespace
{
bool IsUsable( const MEMORY_BASIC_INFORMATION& region )
{
    return region.State == MEM_COMMIT && ( region.Protect & ( PAGE_GUARD | PAGE_NOACCESS ) ) == 0;
}

bool IsReadable( const MEMORY_BASIC_INFORMATION& region )
{
    const DWORD access = region.Protect & 0xFF;
    return IsUsable( region ) &&
           ( access == PAGE_READONLY || access == PAGE_READWRITE || access == PAGE_WRITECOPY ||
             access == PAGE_EXECUTE_READ || access == PAGE_EXECUTE_READWRITE || access == PAGE_EXECUTE_WRITECOPY );
}

bool IsPrivateWritable( const MEMORY_BASIC_INFORMATION& region )
{
    const DWORD access = region.Protect & 0xFF;
    return IsUsable( region ) && region.Type == MEM_PRIVATE &&
           ( access == PAGE_READWRITE || access == PAGE_EXECUTE_READWRITE );
}

// How many of the bytes from address on, up to most, lie in regions that
// pass the test, one region after the other.
template <typename Test>
size_t ExtentOf( const void* address, size_t most, Test passes )
{
    const UINT_PTR start = reinterpret_cast<UINT_PTR>( address );
    if( start == 0 || start + most < start )
        return 0;
    UINT_PTR at = start;
    while( at < start + most )
    {
        MEMORY_BASIC_INFORMATION region = {};
        if( VirtualQuery( reinterpret_cast<const void*>( at ), &region, sizeof( region ) ) != sizeof( region ) ||
            !passes( region ) )
            break;
        at = reinterpret_cast<UINT_PTR>( region.BaseAddress ) + region.RegionSize;
    }
    return at > start + most ? most : at - start;
}
} // namespace

Sender GetSender()
{
    return InSendMessageEx( _null ) == ISMEX_NOSEND ? Sender::kThisThread : Sender::kOtherThread;
}

bool IsPrivateCall( u32 message )
{
    return message == WM_PLUGIN_GETPAGEURL || message == WM_PLUGIN_CALLSCRIPT;
}

bool ReadSenderBytes( const void* address, void* destination, size_t bytes )
{
    if( bytes == 0 )
        return true;
    // Wine reads a process's memory through the system's view of it, which
    // does not look at page protections: they are looked at first.
    if( ExtentOf( address, bytes, &IsReadable ) != bytes )
        return false;
    // The platform's read of a process's memory answers a failure where a
    // plain read would fault, when the memory went away meanwhile.
    SIZE_T read = 0;
    return ReadProcessMemory( GetCurrentProcess(), address, destination, bytes, &read ) != FALSE && read == bytes;
}

bool ReadSenderText( const wchar_t* address, u32 limit, String& text )
{
    const size_t most = ( static_cast<size_t>( limit ) + 1 ) * sizeof( wchar_t );
    std::vector<wchar_t> units( ExtentOf( address, most, &IsReadable ) / sizeof( wchar_t ) );
    if( units.empty() || !ReadSenderBytes( address, units.data(), units.size() * sizeof( wchar_t ) ) )
        return false;
    for( size_t i = 0; i < units.size(); ++i )
    {
        if( units[i] == L'\0' )
        {
            text = String( units.data(), static_cast<u32>( i ) );
            return true;
        }
    }
    // Longer than the limit, or running into memory that is not there.
    return false;
}

bool IsSenderWritable( const void* address, size_t bytes )
{
    return bytes != 0 && ExtentOf( address, bytes, &IsPrivateWritable ) == bytes;
}
