#pragma once

#include "framework/COleObjectFactory.h"
#include "framework/COlePropertyPage.h"

// The control's property page: an empty page captioned "General". It
// exchanges no properties and has no controls (the dialog resource it names
// is not in the module, so the framework gives it an empty window).
// Apartment-threaded; nothing throws.
class ZentuviaOCXPropPage : public COlePropertyPage
{
    DECLARE_DYNCREATE( ZentuviaOCXPropPage )
    DECLARE_OLECREATE_EX( ZentuviaOCXPropPage )
    DECLARE_MESSAGE_MAP()

public:
    ZentuviaOCXPropPage();
    virtual ~ZentuviaOCXPropPage();

    virtual void DoDataExchange( CDataExchange* pDX ) override;
    // Writes the page's class identifier; S_OK.
    virtual HRESULT GetClassID( CLSID* clsid );
};
