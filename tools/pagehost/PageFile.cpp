#include "PageFile.h"

#include "Platform/UniqueHandle.h"

#include <cwctype>

namespace
{
std::wstring Lower( std::wstring text )
{
    for( wchar_t& c : text )
        c = static_cast<wchar_t>( std::towlower( c ) );
    return text;
}

std::wstring DecodeEntities( const std::wstring& text )
{
    std::wstring out;
    for( size_t i = 0; i < text.size(); ++i )
    {
        if( text[i] == L'&' )
        {
            size_t end = text.find( L';', i );
            if( end != std::wstring::npos && end - i <= 10 )
            {
                std::wstring name = Lower( text.substr( i + 1, end - i - 1 ) );
                wchar_t decoded = 0;
                if( name == L"amp" )
                    decoded = L'&';
                else if( name == L"lt" )
                    decoded = L'<';
                else if( name == L"gt" )
                    decoded = L'>';
                else if( name == L"quot" )
                    decoded = L'"';
                else if( name == L"apos" )
                    decoded = L'\'';
                else if( name.size() > 1 && name[0] == L'#' )
                {
                    bool hex = name[1] == L'x';
                    std::wstring digits = name.substr( hex ? 2 : 1 );
                    wchar_t* stop = _null;
                    unsigned long value = digits.empty() ? 0 : wcstoul( digits.c_str(), &stop, hex ? 16 : 10 );
                    if( stop != _null && *stop == 0 && value > 0 && value < 0x10000 )
                        decoded = static_cast<wchar_t>( value );
                }
                if( decoded != 0 )
                {
                    out += decoded;
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

struct Tag
{
    std::wstring mName;                                             // lower case; "/object" for an end tag
    std::vector<std::pair<std::wstring, std::wstring>> mAttributes; // names lower case
};

// Reads the tag starting at text[ pos ] == '<'; pos moves past its '>'.
bool ReadTag( const std::wstring& text, size_t& pos, Tag& tag )
{
    size_t i = pos + 1;
    auto skipSpace = [&]()
    {
        while( i < text.size() && std::iswspace( text[i] ) )
            ++i;
    };
    auto isNameChar = [&]( wchar_t c ) { return !std::iswspace( c ) && c != L'>' && c != L'=' && c != L'/'; };
    size_t start = i;
    if( i < text.size() && text[i] == L'/' )
        ++i;
    while( i < text.size() && isNameChar( text[i] ) )
        ++i;
    tag.mName = Lower( text.substr( start, i - start ) );
    tag.mAttributes.clear();
    for( ;; )
    {
        skipSpace();
        if( i >= text.size() )
            return false;
        if( text[i] == L'>' )
            break;
        if( text[i] == L'/' )
        {
            ++i;
            continue;
        }
        size_t nameStart = i;
        while( i < text.size() && isNameChar( text[i] ) )
            ++i;
        std::wstring name = Lower( text.substr( nameStart, i - nameStart ) );
        std::wstring value;
        skipSpace();
        if( i < text.size() && text[i] == L'=' )
        {
            ++i;
            skipSpace();
            if( i < text.size() && ( text[i] == L'"' || text[i] == L'\'' ) )
            {
                wchar_t quote = text[i++];
                size_t end = text.find( quote, i );
                if( end == std::wstring::npos )
                    return false;
                value = text.substr( i, end - i );
                i = end + 1;
            }
            else
            {
                size_t valueStart = i;
                while( i < text.size() && !std::iswspace( text[i] ) && text[i] != L'>' )
                    ++i;
                value = text.substr( valueStart, i - valueStart );
            }
        }
        if( name.empty() )
            return false;
        tag.mAttributes.emplace_back( name, DecodeEntities( value ) );
    }
    pos = i + 1;
    return true;
}

const std::wstring* Attribute( const Tag& tag, const wchar_t* name )
{
    for( const auto& attribute : tag.mAttributes )
        if( attribute.first == name )
            return &attribute.second;
    return _null;
}

int ToSize( const std::wstring* text, int fallback )
{
    if( text == _null )
        return fallback;
    int value = _wtoi( text->c_str() );
    return value > 0 && value <= 4096 ? value : fallback;
}
} // namespace

bool ParsePage( const std::wstring& text, PageObject& object, std::wstring& error )
{
    object = PageObject();
    bool inObject = false;
    bool found = false;
    size_t pos = 0;
    while( ( pos = text.find( L'<', pos ) ) != std::wstring::npos )
    {
        if( text.compare( pos, 4, L"<!--" ) == 0 )
        {
            size_t end = text.find( L"-->", pos + 4 );
            if( end == std::wstring::npos )
                break;
            pos = end + 3;
            continue;
        }
        Tag tag;
        size_t tagStart = pos;
        if( !ReadTag( text, pos, tag ) )
        {
            pos = tagStart + 1;
            continue;
        }
        if( tag.mName == L"script" )
        {
            size_t end = Lower( text.substr( pos ) ).find( L"</script" );
            if( end == std::wstring::npos )
                break;
            object.mScripts.push_back( text.substr( pos, end ) );
            pos += end;
            continue;
        }
        if( !inObject && !found && tag.mName == L"object" )
        {
            const std::wstring* classID = Attribute( tag, L"classid" );
            if( classID == _null || Lower( classID->substr( 0, 6 ) ) != L"clsid:" )
            {
                error = L"the <object> element has no \"clsid:\" classid";
                return false;
            }
            object.mClassID = classID->substr( 6 );
            if( !object.mClassID.empty() && object.mClassID[0] != L'{' )
                object.mClassID = L"{" + object.mClassID + L"}";
            object.mWidth = ToSize( Attribute( tag, L"width" ), object.mWidth );
            object.mHeight = ToSize( Attribute( tag, L"height" ), object.mHeight );
            inObject = true;
            found = true;
        }
        else if( inObject && tag.mName == L"param" )
        {
            const std::wstring* name = Attribute( tag, L"name" );
            const std::wstring* value = Attribute( tag, L"value" );
            if( name != _null && !name->empty() )
                object.mParams.emplace_back( *name, value ? *value : std::wstring() );
        }
        else if( inObject && tag.mName == L"/object" )
            inObject = false;
    }
    if( !found )
    {
        error = L"no <object> element";
        return false;
    }
    return true;
}

bool LoadPageFile( const std::wstring& path, PageObject& object, std::wstring& error )
{
    UniqueFileHandle file( CreateFileW( path.c_str(), GENERIC_READ, FILE_SHARE_READ, _null, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, _null ) );
    if( !file )
    {
        error = L"cannot open " + path;
        return false;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while( ReadFile( file.Get(), buffer, sizeof buffer, &read, _null ) && read > 0 && bytes.size() < 0x1000000 )
        bytes.append( buffer, read );
    file.Reset();
    size_t skip = bytes.compare( 0, 3, "\xEF\xBB\xBF" ) == 0 ? 3 : 0;
    std::wstring text;
    int length =
        MultiByteToWideChar( CP_UTF8, 0, bytes.data() + skip, static_cast<int>( bytes.size() - skip ), _null, 0 );
    if( length > 0 )
    {
        text.resize( static_cast<size_t>( length ) );
        MultiByteToWideChar( CP_UTF8, 0, bytes.data() + skip, static_cast<int>( bytes.size() - skip ), &text[0],
                             length );
    }
    bool parsed = ParsePage( text, object, error );
    object.mName = path;
    return parsed;
}
