#pragma once

// Fixed-size integers and the null constant of the library. Text is 16-bit
// wide characters (wchar_t is 16-bit on this target).
#include <cstddef>
#include <cstdint>

typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;
typedef std::uint64_t u64;
typedef std::int8_t s8;
typedef std::int16_t s16;
typedef std::int32_t s32;
typedef std::int64_t s64;

static_assert( sizeof( wchar_t ) == 2, "the library's text is 16-bit wide characters" );

constexpr std::nullptr_t _null = nullptr;
