/*
 * Sends global new and new[] through one function that checks the request against a shared limit
 * before calling malloc; the deletes pass the block to free.
 */
#include "AllocationLimit.h"

#include <cstdint>
#include <cstdlib>
#include <new>

// Constant-initialized, so allocations made while other globals are constructed already see this
// value.
std::atomic<size_t> AllocationLimit::sLargestBlock{ SIZE_MAX };

namespace
{
void* Allocate( size_t size )
{
    if( size > AllocationLimit::sLargestBlock.load( std::memory_order_relaxed ) )
        throw std::bad_alloc();
    // malloc( 0 ) may return null, which would look like exhausted memory.
    void* block = std::malloc( size != 0 ? size : 1 );
    if( block == nullptr )
        throw std::bad_alloc();
    return block;
}
} // namespace

// The standard library's nothrow forms call these, so they refuse the same
// requests.
void* operator new( size_t size )
{
    return Allocate( size );
}

void* operator new[]( size_t size )
{
    return Allocate( size );
}

void operator delete( void* block ) noexcept
{
    std::free( block );
}

void operator delete[]( void* block ) noexcept
{
    std::free( block );
}

void operator delete( void* block, size_t ) noexcept
{
    std::free( block );
}

void operator delete[]( void* block, size_t ) noexcept
{
    std::free( block );
}
