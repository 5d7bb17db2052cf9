#include "Common/TextReader.h"

#include "Common/StringEncoding.h"

TextReader::TextReader() : mEncoding( kUnknown ), mBOMSize( 0 ) {}

void TextReader::DetectEncoding()
{
    if( mData == _null )
        return;

    mBOMSize = 0;
    if( mSize < 2 )
    {
        mEncoding = kAnsi;
    }
    else if( mData[0] == 0xFF && mData[1] == 0xFE )
    {
        mEncoding = kUTF16LE;
        mBOMSize = 2;
    }
    else if( mSize >= 3 && mData[0] == 0xEF && mData[1] == 0xBB && mData[2] == 0xBF )
    {
        mEncoding = kUTF8;
        mBOMSize = 3;
    }
    else if( mData[0] != 0 && mData[1] == 0 )
    {
        mEncoding = kUTF16LE;
    }
    else
    {
        mEncoding = kAnsi;
    }

    if( mCursor == mData )
        mCursor += mBOMSize;
}

bool TextReader::ReadChars( String& target, u32 count )
{
    const u32 remaining = GetRemaining();
    if( mEncoding == kUTF16LE )
    {
        if( count > remaining / 2 )
            count = remaining / 2;
        if( count == 0 )
            return false;
        AssignUnits( target, mCursor, count );
        mCursor += 2 * count;
        return true;
    }

    if( mEncoding != kAnsi && mEncoding != kUTF8 )
        return false;
    if( count > remaining )
        count = remaining;
    if( count == 0 )
        return false;

    const char* bytes = reinterpret_cast<const char*>( mCursor );
    wchar_t* text = mEncoding == kUTF8 ? StringEncoding::UTF8ToUnicode( _null, 0, bytes, count )
                                       : StringEncoding::AnsiToUnicode( _null, 0, bytes, count );
    target.Copy( StringPtr( text ), String::kWholeText );
    delete[] text;
    mCursor += count;
    return true;
}

bool TextReader::ReadAll( String& target )
{
    if( GetRemaining() == 0 )
    {
        target.Copy( StringPtr( L"" ), 0 );
        return false;
    }

    // A mark found in earlier bytes may be longer than the present block.
    const u32 mark = mBOMSize < mSize ? mBOMSize : mSize;
    if( mCursor < mData + mark )
        mCursor = mData + mark;
    if( mEncoding == kUnknown )
        DetectEncoding();

    const u32 remaining = GetRemaining();
    return ReadChars( target, mEncoding == kUTF16LE ? remaining / 2 : remaining );
}
