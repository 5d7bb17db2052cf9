// Reading a page file: an HTML file holding one <object> element with a
// classid attribute "clsid:{...}" (optional width and height, in pixels) and
// the <param name="..." value="..."> elements inside it. Tag and attribute
// names are matched without regard to case; attribute values may be quoted
// with " or ' or unquoted; the entities &amp; &lt; &gt; &quot; &apos; and
// numeric &#...; forms are decoded. Comments are skipped. The text of each
// <script> element (anywhere in the page) is kept as it stands, up to its
// "</script" end tag. Any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PageObject
{
    std::wstring mName;    // how the page host's lines name the page: the file's path
    std::wstring mClassID; // the "{...}" text after "clsid:"
    int mWidth = 400;
    int mHeight = 300;
    std::vector<std::pair<std::wstring, std::wstring>> mParams; // in page order
    std::vector<std::wstring> mScripts;                         // the text of each <script> block, in page order
};

// Parses page text. False (and error set) when the text has no <object>
// element with a "clsid:" class identifier.
bool ParsePage( const std::wstring& text, PageObject& object, std::wstring& error );

// Reads a page file (UTF-8, with or without byte-order mark) and parses it.
bool LoadPageFile( const std::wstring& path, PageObject& object, std::wstring& error );
