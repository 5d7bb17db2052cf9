// Registry entries of a module's classes and type library. All write under
// HKEY_CLASSES_ROOT and answer TRUE on success, FALSE on the first failure
// (entries already written stay). Any thread; no state is kept.
//
// Control class (AfxOleRegisterControlClass), {clsid} in registry form:
//   CLSID\{clsid}                 (default) = type name (string idTypeName)
//   CLSID\{clsid}\InprocServer32  (default) = module path;
//                                 ThreadingModel = "Apartment" with afxRegApartmentThreading
//   CLSID\{clsid}\ProgID          (default) = progID
//   CLSID\{clsid}\Control
//   CLSID\{clsid}\Insertable      only with afxRegInsertable
//   CLSID\{clsid}\ToolboxBitmap32 (default) = "<module path>, <idBitmap>"
//   CLSID\{clsid}\MiscStatus      (default) = "0"
//   CLSID\{clsid}\MiscStatus\1    (default) = miscStatus in decimal
//   CLSID\{clsid}\TypeLib         (default) = {libraryID}
//   CLSID\{clsid}\Version         (default) = "<major>.<minor>"
//   <progID>                      (default) = type name
//   <progID>\CLSID                (default) = {clsid}
// Property page (AfxOleRegisterPropertyPageClass):
//   CLSID\{clsid}                 (default) = type name
//   CLSID\{clsid}\InprocServer32  (default) = module path; ThreadingModel only
//                                 with afxRegApartmentThreading
// AfxOleUnregisterClass removes CLSID\{clsid} and, when progID is given,
// <progID>, with everything below them; a key that is absent counts as removed.
#pragma once

#include "framework/CCmdTarget.h"

#include <string>

enum
{
    afxRegDefault = 0x0000,
    afxRegInsertable = 0x0001,
    afxRegApartmentThreading = 0x0002,
};

BOOL AfxOleRegisterControlClass( HINSTANCE instance, REFCLSID clsid, LPCWSTR progID, UINT idTypeName, UINT idBitmap,
                                 int registerFlags, DWORD miscStatus, REFGUID libraryID, WORD versionMajor,
                                 WORD versionMinor );
BOOL AfxOleRegisterPropertyPageClass( HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int registerFlags );
BOOL AfxOleUnregisterClass( REFCLSID clsid, LPCWSTR progID );

// Registers the type library resource of the module (fileName null) or the
// library file fileName in the module's folder; its identifier must be
// libraryID. helpDir may be null.
BOOL AfxOleRegisterTypeLib( HINSTANCE instance, REFGUID libraryID, LPCWSTR fileName = _null, LPCWSTR helpDir = _null );
// Removes a type library's registration; one that is not registered counts as removed.
BOOL AfxOleUnregisterTypeLib( REFGUID libraryID, WORD versionMajor, WORD versionMinor, LCID locale = LOCALE_NEUTRAL );

// The key of a class under HKEY_CLASSES_ROOT: CLSID\{clsid}, in registry form.
std::wstring GetClassKey( REFCLSID clsid );

// The text of a string resource of the module, or an empty text.
std::wstring AfxLoadString( UINT id );

// A copy of text, ended by a null character, in memory from CoTaskMemAlloc
// (for an out-parameter that the caller frees with CoTaskMemFree), or null
// when memory runs out.
LPOLESTR AfxAllocTaskString( const std::wstring& text );
