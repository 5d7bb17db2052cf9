// Shared set-up of the framework's tests: OLE on the test thread, the test
// control DLL (registered by the test run with regsvr32) and its record.
#pragma once

#include "TestControlState.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <string>
#include <utility>
#include <vector>

class FrameworkFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ( S_OK, OleInitialize( _null ) ); }

    void TearDown() override
    {
        if( mFactory != _null )
            mFactory->Release();
        OleUninitialize();
    }

    // Loads the DLL through COM (as a container does) and keeps its factory.
    IClassFactory* Factory()
    {
        if( mFactory == _null )
        {
            EXPECT_EQ( S_OK, CoGetClassObject( kTestControlID, CLSCTX_INPROC_SERVER, _null, IID_IClassFactory,
                                               reinterpret_cast<void**>( &mFactory ) ) );
        }
        return mFactory;
    }

    TestControlState* State()
    {
        Factory();
        HMODULE module = GetModuleHandleW( L"FrameworkTestControl.dll" );
        auto function = reinterpret_cast<FrameworkTestStateFunction>(
            reinterpret_cast<void*>( GetProcAddress( module, "FrameworkTestState" ) ) );
        return function ? function() : _null;
    }

    template <typename Interface>
    Interface* Create( REFIID iid )
    {
        Interface* object = _null;
        EXPECT_EQ( S_OK, CoCreateInstance( kTestControlID, _null, CLSCTX_INPROC_SERVER, iid,
                                           reinterpret_cast<void**>( &object ) ) );
        return object;
    }

    template <typename Interface>
    static ULONG CountOf( Interface* object )
    {
        object->AddRef();
        return object->Release();
    }

    IClassFactory* mFactory = _null;
};
