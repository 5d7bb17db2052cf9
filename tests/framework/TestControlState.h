// What the framework's test control DLL records for the tests: the DLL
// exports FrameworkTestState(), a pointer to its one record. Window thread only.
#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <ole2.h>

// What a test makes the control's code throw.
enum class TestThrow : LONG
{
    Nothing,
    OutOfMemory, // std::bad_alloc
    Other,       // an exception of another type
};

struct TestControlState
{
    LONG mLiveControls;
    LONG mCreateCalls;          // OnCreate
    LONG mDestroyCalls;         // OnDestroy
    LONG mCloseCalls;           // OnClose
    LONG mExchangeCalls;        // DoPropExchange
    LONG mSubclassMessages;     // messages seen by the control's own window procedure
    LONG mPaintCalls;           // OnDraw
    BOOL mFailCreate;           // set by a test: OnCreate answers -1
    BOOL mUIActiveInCreate;     // OnActivateInPlace( TRUE ) from OnCreate succeeded
    TestThrow mThrowInExchange; // set by a test: thrown by DoPropExchange
    TestThrow mThrowInCreate;   // set by a test: thrown by OnCreate
    BOOL mReactivateInCreate;   // set by a test: the next OnCreate deactivates and activates the control again
    HWND mSubclassedWindow;
    wchar_t mText[256]; // the control's "text" after its last exchange
    long mCount;        // the control's "count" after its last exchange
};

typedef TestControlState* ( *FrameworkTestStateFunction )();

// {7C1B0F2E-5A43-4E8B-9D61-3F2A8C0E1B01} and so on: the test control's identifiers.
const GUID kTestLibraryID = { 0x7C1B0F2E, 0x5A43, 0x4E8B, { 0x9D, 0x61, 0x3F, 0x2A, 0x8C, 0x0E, 0x1B, 0x01 } };
const GUID kTestDispatchID = { 0x7C1B0F2E, 0x5A43, 0x4E8B, { 0x9D, 0x61, 0x3F, 0x2A, 0x8C, 0x0E, 0x1B, 0x02 } };
const GUID kTestEventsID = { 0x7C1B0F2E, 0x5A43, 0x4E8B, { 0x9D, 0x61, 0x3F, 0x2A, 0x8C, 0x0E, 0x1B, 0x03 } };
const GUID kTestControlID = { 0x7C1B0F2E, 0x5A43, 0x4E8B, { 0x9D, 0x61, 0x3F, 0x2A, 0x8C, 0x0E, 0x1B, 0x04 } };
const GUID kTestPageID = { 0x7C1B0F2E, 0x5A43, 0x4E8B, { 0x9D, 0x61, 0x3F, 0x2A, 0x8C, 0x0E, 0x1B, 0x05 } };

#define TEST_CONTROL_PROGID L"FrameworkTest.TestControl.1"
#define TEST_CONTROL_CLSID_TEXT L"{7C1B0F2E-5A43-4E8B-9D61-3F2A8C0E1B04}"
#define TEST_PAGE_CLSID_TEXT L"{7C1B0F2E-5A43-4E8B-9D61-3F2A8C0E1B05}"
#define TEST_LIBRARY_ID_TEXT L"{7C1B0F2E-5A43-4E8B-9D61-3F2A8C0E1B01}"
// The status a page's control registers: set client site first, activate
// when visible, inside-out, can't link inside, recompose on resize.
constexpr DWORD kTestControlMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                                         OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
