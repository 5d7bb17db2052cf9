// Property exchange: one object per load, save or reset of a control's
// persistent properties, handed to the control's DoPropExchange, which names
// each property with PX_String or PX_Long. The same DoPropExchange serves
// every direction.
//
//  - Property bag (IPersistPropertyBag): each property is read from or written
//    to the bag by name, as text or as a 32-bit integer.
//  - Stream (IPersistStreamInit): a save collects the properties and writes
//    them at the end of the exchange as one block: "CFPX", a u32 count, then
//    per property a u32 name length, the name's UTF-16 characters, a u16
//    VARIANT type (VT_I4 or VT_BSTR) and the value (an s32, or a u32 length
//    and the UTF-16 characters). A load reads the whole block first and then
//    answers properties by name, so the order of the properties may change.
//  - Reset (InitNew): nothing is read; every property keeps its value.
//
// On a load, a property that is absent (or cannot be converted to the asked
// type) leaves the value untouched: a caller that wants a default sets it
// before the call. Window thread only; the exchange borrows the bag or the
// stream for its lifetime and adds no reference. Out of memory, making an
// exchange (a stream load reads its block then) or exchanging a property
// throws std::bad_alloc, which the COM entry point that runs it answers with
// E_OUTOFMEMORY.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/ScopedVariant.h"

#include <ocidl.h>

#include <string>
#include <vector>

class CPropExchange
{
public:
    enum class Kind
    {
        PropertyBag,
        Stream,
        Reset,
    };

    // A load (loading TRUE) or save through a property bag.
    CPropExchange( IPropertyBag* bag, BOOL loading );
    // A load or save through a stream. A load reads the stream at once; a
    // block it cannot read makes GetStatus() fail and every property absent.
    CPropExchange( IStream* stream, BOOL loading );
    // A reset.
    CPropExchange();

    CPropExchange( const CPropExchange& ) = delete;
    CPropExchange& operator=( const CPropExchange& ) = delete;

    BOOL IsLoading() const { return mLoading; }
    Kind GetKind() const { return mKind; }

    // The version of the stored properties, exchanged as the property
    // "_Version": a load sets versionLoaded to the stored one (versionDefault
    // when there is none); a save writes versionDefault. Answers TRUE; the
    // framework never refuses another version (convert is kept for callers).
    BOOL ExchangeVersion( DWORD& versionLoaded, DWORD versionDefault, BOOL convert );
    DWORD GetVersion() const { return mVersion; }

    // Writes the collected properties of a stream save; S_OK for the other kinds.
    HRESULT Finish();

    // S_OK, or the first failure of reading or writing the stream.
    HRESULT GetStatus() const { return mStatus; }

    // Used by PX_String and PX_Long. TRUE when the value was loaded or saved.
    BOOL ExchangeText( LPCWSTR name, std::wstring& value );
    BOOL ExchangeLong( LPCWSTR name, long& value );

private:
    // One property: its name and a value of type VT_I4 (mLong) or VT_BSTR (mText).
    struct Property
    {
        std::wstring mName;
        VARTYPE mType;
        long mLong;
        std::wstring mText;
    };

    // Exchanges a property of the given type whose value is number (VT_I4)
    // or text (VT_BSTR); the other one is left as it is.
    BOOL ExchangeValue( LPCWSTR name, VARTYPE type, long& number, std::wstring& text );
    // Loads or saves property in the direction and through the medium of
    // this exchange; a load changes property only when it answers TRUE.
    BOOL Exchange( Property& property );
    BOOL ExchangeWithBag( Property& property );
    const Property* FindProperty( const std::wstring& name ) const;
    // Reads a property from the bag into variant, converted to the given type.
    BOOL ReadFromBag( LPCWSTR name, VARTYPE type, ScopedVariant& variant );
    HRESULT ReadStream();

    Kind mKind;
    BOOL mLoading;
    DWORD mVersion;
    // Borrowed for the exchange's lifetime; the caller holds the references.
    IPropertyBag* mBag;
    IStream* mStream;
    HRESULT mStatus;
    std::vector<Property> mProperties;
};

// Exchanges a text property. On a load an absent property leaves value as it was.
BOOL PX_String( CPropExchange* pPX, LPCWSTR pszPropName, std::wstring& value );
// Exchanges a 32-bit integer property ("size" read as text is converted).
BOOL PX_Long( CPropExchange* pPX, LPCWSTR pszPropName, long& value );
