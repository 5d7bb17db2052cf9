// Shared set-up of the framework's tests: OLE on the test thread, the test
// control DLL (registered by the test run with regsvr32) and its record.
#pragma once

#include "TestControlState.h"
#include "framework/ComPtr.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <string>
#include <utility>
#include <vector>

class FrameworkFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ( OleInitialize( _null ), S_OK ); }

    void TearDown() override
    {
        mFactory.Reset();
        OleUninitialize();
    }

    // Loads the DLL through COM (as a container does) and keeps its factory.
    IClassFactory* Factory()
    {
        if( !mFactory )
        {
            EXPECT_EQ( CoGetClassObject( kTestControlID, CLSCTX_INPROC_SERVER, _null, IID_IClassFactory,
                                         mFactory.ReceiveVoid() ),
                       S_OK );
        }
        return mFactory.Get();
    }

    TestControlState* State()
    {
        Factory();
        HMODULE module = GetModuleHandleW( L"FrameworkTestControl.dll" );
        auto function = reinterpret_cast<FrameworkTestStateFunction>(
            reinterpret_cast<void*>( GetProcAddress( module, "FrameworkTestState" ) ) );
        return function ? function() : _null;
    }

    // A new test control; the ComPtr holds its one reference.
    template <typename Interface>
    ComPtr<Interface> Create( REFIID iid )
    {
        ComPtr<Interface> object;
        EXPECT_EQ( CoCreateInstance( kTestControlID, _null, CLSCTX_INPROC_SERVER, iid, object.ReceiveVoid() ), S_OK );
        return object;
    }

    template <typename Interface>
    static ULONG CountOf( const ComPtr<Interface>& object )
    {
        object->AddRef();
        return object->Release();
    }

    // Gives up the reference that object holds; the count left on the object.
    template <typename Interface>
    static ULONG ReleaseHeld( ComPtr<Interface>& object )
    {
        return object.Detach()->Release();
    }

    ComPtr<IClassFactory> mFactory;
};
