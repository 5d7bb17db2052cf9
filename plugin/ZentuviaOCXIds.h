#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

// The module's own identifiers, fixed once; res/ZentuviaOCX.idl carries the
// same values for the type library and the two dispatch interfaces.

// {C2027F26-383F-4781-9676-0950D520229A}
constexpr GUID kZentuviaOCXLibId = { 0xC2027F26, 0x383F, 0x4781, { 0x96, 0x76, 0x09, 0x50, 0xD5, 0x20, 0x22, 0x9A } };
// {852046C0-B351-4F2B-B9C5-712732F2167C}
constexpr IID kDZentuviaOCXId = { 0x852046C0, 0xB351, 0x4F2B, { 0xB9, 0xC5, 0x71, 0x27, 0x32, 0xF2, 0x16, 0x7C } };
// {EB211A79-A2A3-4883-9523-E9F3CCBDA996}
constexpr IID kDZentuviaOCXEventsId = {
    0xEB211A79, 0xA2A3, 0x4883, { 0x95, 0x23, 0xE9, 0xF3, 0xCC, 0xBD, 0xA9, 0x96 }
};
// The classes of the control and of its property page are ZentuviaOCXCtrl::guid
// and ZentuviaOCXPropPage::guid, defined with their factories.

constexpr u16 kZentuviaOCXLibMajor = 1;
constexpr u16 kZentuviaOCXLibMinor = 0;

// The published component categories of controls safe for scripting and
// for initialisation from persistent data.
// {7DD95801-9882-11CF-9FA9-00AA006C42C4}
constexpr GUID kCatIdSafeForScripting = {
    0x7DD95801, 0x9882, 0x11CF, { 0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4 }
};
// {7DD95802-9882-11CF-9FA9-00AA006C42C4}
constexpr GUID kCatIdSafeForInitializing = {
    0x7DD95802, 0x9882, 0x11CF, { 0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4 }
};
