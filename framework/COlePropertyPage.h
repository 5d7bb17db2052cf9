// The base of a property page: the page object is its own IPropertyPage.
// The page's window is made from its dialog resource when the module holds
// one, otherwise it is an empty child window; the caption comes from its
// string resource. Apply and the first show run DoDataExchange (saving, then
// loading). The objects the frame hands over are held with a reference until
// SetObjects( 0, null ) or destruction; the page site likewise until
// SetPageSite( null ). Apartment-threaded; nothing throws.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/ComPtr.h"

#include <ocidl.h>
#include <olectl.h>

#include <vector>

// What DoDataExchange receives: the direction of the exchange.
class CDataExchange
{
public:
    CDataExchange( HWND dialog, BOOL saveAndValidate ) : m_hWndDialog( dialog ), m_bSaveAndValidate( saveAndValidate )
    {
    }

    HWND m_hWndDialog;
    BOOL m_bSaveAndValidate;
};

// Ends a page's exchange. The framework's pages exchange no properties, so
// there is nothing to pass on; it is kept for the page's exchange to call last.
void DDP_PostProcessing( CDataExchange* pDX );

class COlePropertyPage : public CCmdTarget, public IPropertyPage
{
public:
    COlePropertyPage( UINT idDlg, UINT idCaption );
    virtual ~COlePropertyPage();

    DECLARE_INTERFACE_MAP()
    DECLARE_MESSAGE_MAP()

    virtual void DoDataExchange( CDataExchange* pDX );

    // The objects the page works on, borrowed, and their count.
    IUnknown** GetObjectArray( ULONG* count );
    HWND GetSafeHwnd() const { return m_hWnd; }

    // IUnknown.
    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override;
    STDMETHOD_( ULONG, AddRef )() override;
    STDMETHOD_( ULONG, Release )() override;

    // IPropertyPage.
    STDMETHOD( SetPageSite )( IPropertyPageSite* site ) override;
    STDMETHOD( Activate )( HWND parent, LPCRECT rect, BOOL modal ) override;
    STDMETHOD( Deactivate )() override;
    STDMETHOD( GetPageInfo )( PROPPAGEINFO* info ) override;
    STDMETHOD( SetObjects )( ULONG count, IUnknown** objects ) override;
    STDMETHOD( Show )( UINT command ) override;
    STDMETHOD( Move )( LPCRECT rect ) override;
    STDMETHOD( IsPageDirty )() override;
    STDMETHOD( Apply )() override;
    STDMETHOD( Help )( LPCOLESTR helpDir ) override;
    STDMETHOD( TranslateAccelerator )( MSG* msg ) override;

protected:
    // The page's window while it is active, else null.
    HWND m_hWnd;

private:
    void ReleaseObjects();
    // Runs DoDataExchange in the given direction; S_OK, or what it threw as an HRESULT.
    HRESULT RunDataExchange( BOOL saveAndValidate );

    UINT mDialogID;
    UINT mCaptionID;
    ComPtr<IPropertyPageSite> mPageSite;
    std::vector<ComPtr<IUnknown>> mObjects;
    // The same objects, borrowed, as GetObjectArray hands them out.
    std::vector<IUnknown*> mObjectArray;
    BOOL mDirty;
    BOOL mInitialized;
};
