// Resource identifiers of the module, shared by the resource script and the code.
#pragma once

#define IDS_ZENTUVIAOCX 1     // the control's type name
#define IDS_ZENTUVIAOCX_PPG 2 // the property page's type name
#define IDS_ZENTUVIAOCX_PPG_CAPTION 200
#define IDD_PROPPAGE_ZENTUVIAOCX 201 // named by the page; the module holds no such dialog
#define IDB_ZENTUVIAOCX 1            // toolbox bitmap named by registration; none is held
