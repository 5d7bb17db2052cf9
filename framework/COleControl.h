// The base of a windowed ActiveX control. The control object is itself every
// COM interface a container needs (IOleObject, IOleInPlaceObject,
// IOleInPlaceActiveObject, IOleControl, IPersistPropertyBag,
// IPersistStreamInit, IViewObject2, IDispatch, IProvideClassInfo,
// ISpecifyPropertyPages, IConnectionPointContainer); all share the
// CCmdTarget reference count and identity (IUnknown is the IOleObject
// pointer). A derived class adds interfaces through its interface map.
//
// What a derived control writes:
//  - GetClassID (IPersist) and, for a type library, GetTypeLib and
//    GetTypeLibCache, GetTypeInfoCount; InitializeIIDs in its constructor.
//  - DoPropExchange, calling COleControl::DoPropExchange first (the extent,
//    exchanged as "_ExtentX" and "_ExtentY" in HIMETRIC).
//  - Optionally OnDraw, OnClose, PreTranslateMessage, GetMiscStatus,
//    GetUserTypeNameID, GetPropPageIDs, and message-map handlers for
//    WM_CREATE (OnCreate), WM_DESTROY (OnDestroy) and OLE verbs.
//
// Window: in-place activation creates the control's window as a child of
// the site's window (window class "ControlFrameworkWindow", its one extra
// pointer-sized slot holding the control; GWLP_USERDATA stays free for the
// control's own use). m_hWnd is valid from WM_NCCREATE on, so OnCreate may
// use GetDC and OnActivateInPlace. The window procedure gives a message to
// the control's message map; otherwise WM_PAINT paints through OnDraw and
// everything else goes to DefWindowProcW. In-place deactivation destroys the
// window (WM_DESTROY reaches OnDestroy); a later activation makes a new one.
// Activation stops, giving back what it took, when the site refuses
// OnInPlaceActivate, GetWindow or OnUIActivate: the refusal is the answer.
// The frame's and the document's answers to SetBorderSpace( null ) are not
// looked at (the control asks for no border space). A window that cannot be
// made answers the HRESULT of its Win32 error; a window that the control's
// own creation handling made through a nested activation is kept.
//
// Lifecycle seen by the container: SetClientSite (the site is held with a
// reference until SetClientSite(null) or destruction), IPersist*::Load or
// InitNew (each runs DoPropExchange), DoVerb (activation), Close (OnClose:
// saves when asked and dirty, deactivates), SetClientSite(null), Release.
// Every reference the control takes on the container's objects is given back
// on deactivation, on SetClientSite(null), on Unadvise or at destruction.
//
// Threading: apartment; everything runs on the thread that created the
// control. No entry point throws; failures come back as HRESULTs.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/CPropExchange.h"
#include "framework/ComPtr.h"
#include "framework/TypeLibCache.h"

#include <ocidl.h>
#include <olectl.h>

// The string resource of the "Properties" verb (the framework holds its text).
#define AFX_IDS_VERB_PROPERTIES 0xF01E

// Dispatch and event maps: the framework supports only empty ones (the
// control has no methods, properties or events of its own); they exist so a
// class states that it has none.
struct DispatchMap
{
    const DispatchMap* ( *mGetBaseMap )();
};
struct EventMap
{
    const EventMap* ( *mGetBaseMap )();
};

#define DECLARE_DISPATCH_MAP() DECLARE_MAP_FUNCTIONS( DispatchMap )
#define BEGIN_DISPATCH_MAP( theClass, baseClass ) \
    MAP_FUNCTIONS( DispatchMap, theClass )        \
    {                                             \
        static const DispatchMap map = { &baseClass::GetThisDispatchMap };
#define END_DISPATCH_MAP() \
    return &map;           \
    }

#define DECLARE_EVENT_MAP() DECLARE_MAP_FUNCTIONS( EventMap )
#define BEGIN_EVENT_MAP( theClass, baseClass ) \
    MAP_FUNCTIONS( EventMap, theClass )        \
    {                                          \
        static const EventMap map = { &baseClass::GetThisEventMap };
#define END_EVENT_MAP() \
    return &map;        \
    }

// Unregisters the framework's window class of the module; called when the
// module may unload (no control, hence no control window, lives).
void AfxUnregisterControlWindowClass();

class COleControl : public CCmdTarget,
                    public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IOleControl,
                    public IPersistPropertyBag,
                    public IPersistStreamInit,
                    public IViewObject2,
                    public IDispatch,
                    public IProvideClassInfo,
                    public ISpecifyPropertyPages,
                    public IConnectionPointContainer
{
public:
    COleControl();
    virtual ~COleControl();

    DECLARE_INTERFACE_MAP()
    DECLARE_MESSAGE_MAP()

    static const DispatchMap* GetThisDispatchMap();
    virtual const DispatchMap* GetDispatchMap() const;
    static const EventMap* GetThisEventMap();
    virtual const EventMap* GetEventMap() const;

    // --- What a derived control overrides.

    // Paints the control into dc; bounds is the control's rectangle in dc,
    // invalid the part to paint. The default paints nothing.
    virtual void OnDraw( HDC dc, const RECT& bounds, const RECT& invalid );
    virtual void DoPropExchange( CPropExchange* pPX );
    // IOleObject::Close: saves through the site when the option asks for it
    // and the control is modified, then deactivates in place (which destroys
    // the window).
    virtual void OnClose( DWORD dwSaveOption );
    // The container's TranslateAccelerator arrives here: TRUE when the
    // message is handled and goes no further. The default answers FALSE.
    virtual BOOL PreTranslateMessage( MSG* pMsg );
    // OLEMISC_* flags for IOleObject::GetMiscStatus; the default answers 0.
    virtual DWORD GetMiscStatus();
    // String resource of the control's type name; 0 (the default) = ask the registry.
    virtual UINT GetUserTypeNameID();
    // The property pages, count in cPropPages; the default has none.
    virtual LPCLSID GetPropPageIDs( ULONG& cPropPages );
    virtual UINT GetTypeInfoCount();
    // The control's type library, with a reference for the caller.
    virtual HRESULT GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib );
    virtual CTypeLibCache* GetTypeLibCache();

    // --- Services for a derived control.

    // The dispatch interface (also answered by QueryInterface as IDispatch)
    // and the event interface of the control's type library.
    void InitializeIIDs( const IID* piidPrimary, const IID* piidEvents );
    // Exchanges the version of the stored properties.
    BOOL ExchangeVersion( CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE );
    // Activates in place (creating the window) and, with bUIActivate, makes
    // the control UI-active. Re-entrant: a call during activation (from
    // OnCreate) only adds what is still missing. S_OK, or the failure.
    HRESULT OnActivateInPlace( BOOL bUIActivate, LPMSG pMsg );
    // The container's client site, borrowed (no reference added), or null.
    LPOLECLIENTSITE GetClientSite() { return mClientSite.Get(); }
    // A device context of the control's window (null without a window).
    // OLEDC_PAINTBKGND erases the background first. Give it back with ReleaseDC.
    HDC GetDC( LPCRECT rect = _null, DWORD flags = OLEDC_NODRAW );
    BOOL ReleaseDC( HDC dc );
    // Shows the property pages in a modal frame; the Properties verb's handler.
    BOOL OnProperties( LPMSG pMsg, HWND hWndParent, LPCRECT rect );
    void SetModifiedFlag( BOOL modified = TRUE ) { mModified = modified; }
    BOOL IsModified() const { return mModified; }
    BOOL IsInPlaceActive() const { return mInPlaceActive; }
    BOOL IsUIActive() const { return mUIActive; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Message-map handlers of the base: OnCreate answers 0, OnDestroy does nothing.
    afx_msg int OnCreate( LPCREATESTRUCT createStruct );
    afx_msg void OnDestroy();

    // IUnknown (all interfaces): the CCmdTarget reference count.
    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override;
    STDMETHOD_( ULONG, AddRef )() override;
    STDMETHOD_( ULONG, Release )() override;

    // IOleObject.
    STDMETHOD( SetClientSite )( IOleClientSite* site ) override;
    STDMETHOD( GetClientSite )( IOleClientSite** site ) override;
    STDMETHOD( SetHostNames )( LPCOLESTR containerApp, LPCOLESTR containerObject ) override;
    STDMETHOD( Close )( DWORD dwSaveOption ) override;
    STDMETHOD( SetMoniker )( DWORD whichMoniker, IMoniker* moniker ) override;
    STDMETHOD( GetMoniker )( DWORD assign, DWORD whichMoniker, IMoniker** moniker ) override;
    STDMETHOD( InitFromData )( IDataObject* data, BOOL creation, DWORD reserved ) override;
    STDMETHOD( GetClipboardData )( DWORD reserved, IDataObject** data ) override;
    STDMETHOD( DoVerb )
    ( LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent, LPCRECT posRect ) override;
    STDMETHOD( EnumVerbs )( IEnumOLEVERB** enumVerbs ) override;
    STDMETHOD( Update )() override;
    STDMETHOD( IsUpToDate )() override;
    STDMETHOD( GetUserClassID )( CLSID* clsid ) override;
    STDMETHOD( GetUserType )( DWORD formOfType, LPOLESTR* userType ) override;
    STDMETHOD( SetExtent )( DWORD drawAspect, SIZEL* size ) override;
    STDMETHOD( GetExtent )( DWORD drawAspect, SIZEL* size ) override;
    STDMETHOD( Advise )( IAdviseSink* sink, DWORD* connection ) override;
    STDMETHOD( Unadvise )( DWORD connection ) override;
    STDMETHOD( EnumAdvise )( IEnumSTATDATA** enumAdvise ) override;
    STDMETHOD( GetMiscStatus )( DWORD aspect, DWORD* status ) override;
    STDMETHOD( SetColorScheme )( LOGPALETTE* palette ) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject.
    STDMETHOD( GetWindow )( HWND* window ) override;
    STDMETHOD( ContextSensitiveHelp )( BOOL enterMode ) override;
    STDMETHOD( InPlaceDeactivate )() override;
    STDMETHOD( UIDeactivate )() override;
    STDMETHOD( SetObjectRects )( LPCRECT posRect, LPCRECT clipRect ) override;
    STDMETHOD( ReactivateAndUndo )() override;
    STDMETHOD( TranslateAccelerator )( LPMSG msg ) override;
    STDMETHOD( OnFrameWindowActivate )( BOOL activate ) override;
    STDMETHOD( OnDocWindowActivate )( BOOL activate ) override;
    STDMETHOD( ResizeBorder )( LPCRECT border, IOleInPlaceUIWindow* uiWindow, BOOL frameWindow ) override;
    STDMETHOD( EnableModeless )( BOOL enable ) override;

    // IOleControl.
    STDMETHOD( GetControlInfo )( CONTROLINFO* info ) override;
    STDMETHOD( OnMnemonic )( MSG* msg ) override;
    STDMETHOD( OnAmbientPropertyChange )( DISPID dispID ) override;
    STDMETHOD( FreezeEvents )( BOOL freeze ) override;

    // IPersist: the derived class writes its class identifier; S_OK.
    STDMETHOD( GetClassID )( CLSID* clsid ) override = 0;
    // IPersistPropertyBag and IPersistStreamInit (InitNew serves both).
    STDMETHOD( InitNew )() override;
    STDMETHOD( Load )( IPropertyBag* bag, IErrorLog* errorLog ) override;
    STDMETHOD( Save )( IPropertyBag* bag, BOOL clearDirty, BOOL saveAll ) override;
    STDMETHOD( IsDirty )() override;
    STDMETHOD( Load )( IStream* stream ) override;
    STDMETHOD( Save )( IStream* stream, BOOL clearDirty ) override;
    STDMETHOD( GetSizeMax )( ULARGE_INTEGER* size ) override;

    // IViewObject2.
    STDMETHOD( Draw )
    ( DWORD drawAspect, LONG index, void* aspect, DVTARGETDEVICE* targetDevice, HDC targetDC, HDC drawDC,
      LPCRECTL bounds, LPCRECTL windowBounds, BOOL( STDMETHODCALLTYPE* continueFunction )( ULONG_PTR ),
      ULONG_PTR continueValue ) override;
    STDMETHOD( GetColorSet )
    ( DWORD drawAspect, LONG index, void* aspect, DVTARGETDEVICE* targetDevice, HDC targetDC,
      LOGPALETTE** colorSet ) override;
    STDMETHOD( Freeze )( DWORD drawAspect, LONG index, void* aspect, DWORD* freeze ) override;
    STDMETHOD( Unfreeze )( DWORD freeze ) override;
    STDMETHOD( SetAdvise )( DWORD aspects, DWORD flags, IAdviseSink* sink ) override;
    STDMETHOD( GetAdvise )( DWORD* aspects, DWORD* flags, IAdviseSink** sink ) override;
    STDMETHOD( GetExtent )( DWORD drawAspect, LONG index, DVTARGETDEVICE* targetDevice, LPSIZEL size ) override;

    // IDispatch, on the control's type library; the dispatch map is empty,
    // so no name is known and no member can be invoked.
    STDMETHOD( GetTypeInfoCount )( UINT* count ) override;
    STDMETHOD( GetTypeInfo )( UINT index, LCID lcid, ITypeInfo** typeInfo ) override;
    STDMETHOD( GetIDsOfNames )( REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids ) override;
    STDMETHOD( Invoke )
    ( DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
      UINT* argumentError ) override;

    // IProvideClassInfo: the coclass of GetClassID in the type library.
    STDMETHOD( GetClassInfo )( ITypeInfo** typeInfo ) override;

    // ISpecifyPropertyPages: the pages of GetPropPageIDs.
    STDMETHOD( GetPages )( CAUUID* pages ) override;

    // IConnectionPointContainer: the control fires no events.
    STDMETHOD( EnumConnectionPoints )( IEnumConnectionPoints** enumPoints ) override;
    STDMETHOD( FindConnectionPoint )( REFIID iid, IConnectionPoint** point ) override;

protected:
    virtual IUnknown* InternalGetInterface( REFIID iid ) override;

    // The control's window while it is in-place active, else null.
    HWND m_hWnd;

private:
    static LRESULT CALLBACK ControlWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam );
    LRESULT WindowProc( UINT message, WPARAM wParam, LPARAM lParam );
    // The two halves of OnActivateInPlace. In-place activation: the site's
    // consent, then the control's window in the site's window (made, or moved
    // there); a refusal gives back what was taken and is the answer.
    HRESULT ActivateInPlace();
    HRESULT ShowInSiteWindow( IOleInPlaceSite* site );
    // UI activation: the site's consent, then the control becomes the frame's
    // and the document's active object and takes the focus.
    HRESULT ActivateUI();
    BOOL CreateControlWindow( HWND parent, const RECT& posRect, const RECT& clipRect );
    void DestroyControlWindow();
    HRESULT GetTypeInfoOfGuid( LCID lcid, REFGUID guid, ITypeInfo** typeInfo );
    // The work of DoVerb.
    HRESULT RunVerb( LONG verb, LPMSG msg, HWND parent, LPCRECT posRect );
    HRESULT Exchange( CPropExchange& exchange );
    // A save through exchange; a saved control is no longer modified when clearDirty asks for it.
    HRESULT SaveProperties( CPropExchange& exchange, BOOL clearDirty );

    ComPtr<IOleClientSite> mClientSite;
    ComPtr<IOleInPlaceSite> mInPlaceSite;
    ComPtr<IOleInPlaceFrame> mInPlaceFrame;
    ComPtr<IOleInPlaceUIWindow> mInPlaceDocument;
    ComPtr<IOleAdviseHolder> mOleAdviseHolder;
    ComPtr<IAdviseSink> mViewAdviseSink;
    DWORD mViewAdviseAspects;
    DWORD mViewAdviseFlags;
    BOOL mInPlaceActive;
    BOOL mUIActive;
    BOOL mModified;
    long mExtentX; // HIMETRIC
    long mExtentY;
    RECT mPosition;
    const IID* mPrimaryIID;
    const IID* mEventsIID;
    DWORD mVersionLoaded;
};
