// The splitting and path-part operations of StringFormatter.
#include "Common/Log.h"
#include "Common/StringFormatter.h"

namespace
{

const u32 kNone = StringPtr::kNotFound;

// The separator kinds in the order they are tried; a path is searched for
// one kind only, the first that occurs in it.
const wchar_t kSeparators[] = { L'\\', L'/', L':' };

u32 FindSeparator( StringPtr path, bool last )
{
    for( wchar_t separator : kSeparators )
    {
        u32 index = last ? path.SearchR2L( separator, true ) : path.SearchL2R( separator, true );
        if( index != kNone )
            return index;
    }
    return kNone;
}

String TrimmedPiece( const wchar_t* start, u32 count, StringPtr trim )
{
    String piece( start, count );
    piece.TrimLeft( trim, true );
    piece.TrimRight( trim, true );
    return piece;
}

} // namespace

void StringFormatter::SplitString( StringPtr text, Array<String>& result, StringPtr division, StringPtr trim )
{
    LIB_ASSERT( division != L"", L"..\\..\\Source\\Common\\StringFormatter", 473 );

    const wchar_t* units = text.Str();
    u32 start = kNone;
    u32 i = 0;
    for( ; units[i] != 0; ++i )
    {
        if( division.SearchL2R( units[i], true ) == kNone )
        {
            if( start == kNone )
                start = i;
            continue;
        }
        if( start != kNone )
        {
            result.Add( TrimmedPiece( units + start, i - start, trim ) );
            start = kNone;
        }
        else
        {
            result.Add( String() );
        }
    }

    if( start != kNone )
    {
        String piece = TrimmedPiece( units + start, i - start, trim );
        if( piece.Length() != 0 )
            result.Add( piece );
    }
    else
    {
        result.Add( String() );
    }
}

String StringFormatter::GetPathWithoutExtension( StringPtr path )
{
    u32 dot = path.SearchR2L( L'.', true );
    if( dot == kNone )
        return String( path );
    return String( path, dot );
}

String StringFormatter::GetExtension( StringPtr path )
{
    u32 dot = path.SearchR2L( L'.', true );
    if( dot == kNone )
        return String();
    return String( path.Str() + dot + 1 );
}

String StringFormatter::GetDirectory( StringPtr path, bool fromEnd )
{
    u32 separator = FindSeparator( path, fromEnd );
    if( separator == kNone )
        return String();
    return String( path, separator );
}

String StringFormatter::GetFileName( StringPtr path, bool keepExtension, bool keepDirectory )
{
    u32 start = 0;
    if( !keepDirectory )
    {
        u32 separator = FindSeparator( path, true );
        if( separator != kNone )
            start = separator + 1;
    }

    u32 end = path.Length();
    if( !keepExtension )
    {
        u32 dot = path.SearchR2L( L'.', true );
        if( dot != kNone && dot >= start )
            end = dot;
    }
    return String( path.Str() + start, end - start );
}
