#include "ZentuviaOCXPropPage.h"

#include "framework/COleControlModule.h"
#include "framework/Registration.h"
#include "res/Resource.h"

IMPLEMENT_DYNCREATE( ZentuviaOCXPropPage, COlePropertyPage )

// {2B49DE93-0A60-4C00-BA26-501A9D63A05F}
IMPLEMENT_OLECREATE_EX( ZentuviaOCXPropPage, L"ZENTUVIAOCX.ZentuviaOCXPropPage.1", 0x2B49DE93, 0x0A60, 0x4C00, 0xBA,
                        0x26, 0x50, 0x1A, 0x9D, 0x63, 0xA0, 0x5F )

BEGIN_MESSAGE_MAP( ZentuviaOCXPropPage, COlePropertyPage )
END_MESSAGE_MAP()

BOOL ZentuviaOCXPropPage::ZentuviaOCXPropPageFactory::UpdateRegistry( BOOL bRegister )
{
    // The page's ProgID is neither written nor removed: only its class is registered.
    if( bRegister )
        return AfxOleRegisterPropertyPageClass( AfxGetInstanceHandle(), m_clsid, IDS_ZENTUVIAOCX_PPG, afxRegDefault );
    return AfxOleUnregisterClass( m_clsid, _null );
}

ZentuviaOCXPropPage::ZentuviaOCXPropPage() : COlePropertyPage( IDD_PROPPAGE_ZENTUVIAOCX, IDS_ZENTUVIAOCX_PPG_CAPTION )
{
}

ZentuviaOCXPropPage::~ZentuviaOCXPropPage() = default;

void ZentuviaOCXPropPage::DoDataExchange( CDataExchange* pDX )
{
    DDP_PostProcessing( pDX );
}

HRESULT ZentuviaOCXPropPage::GetClassID( CLSID* clsid )
{
    if( clsid == _null )
        return E_POINTER;
    *clsid = guid;
    return S_OK;
}
