#include "FrameworkFixture.h"

namespace
{
class COleObjectFactoryTest : public FrameworkFixture
{
protected:
    template <typename Function>
    Function Export( const char* name )
    {
        Factory();
        return reinterpret_cast<Function>(
            reinterpret_cast<void*>( GetProcAddress( GetModuleHandleW( L"FrameworkTestControl.dll" ), name ) ) );
    }
};

typedef HRESULT( STDAPICALLTYPE* GetClassObjectFunction )( REFCLSID, REFIID, void** );
typedef HRESULT( STDAPICALLTYPE* CanUnloadFunction )();

TEST_F( COleObjectFactoryTest, FindsOnlyTheModulesClasses )
{
    auto getClassObject = Export<GetClassObjectFunction>( "DllGetClassObject" );
    ASSERT_NE( _null, getClassObject );
    struct Case
    {
        const CLSID* clsid;
        HRESULT expected;
    };
    const Case cases[] = { { &kTestControlID, S_OK },
                           { &kTestPageID, S_OK },
                           { &kTestLibraryID, CLASS_E_CLASSNOTAVAILABLE },
                           { &CLSID_NULL, CLASS_E_CLASSNOTAVAILABLE } };
    for( const Case& c : cases )
    {
        void* factory = reinterpret_cast<void*>( 1 );
        EXPECT_EQ( c.expected, getClassObject( *c.clsid, IID_IClassFactory, &factory ) );
        // Taken over, so that the reference is given back whatever the answer was.
        ComPtr<IClassFactory> held;
        held.Attach( SUCCEEDED( c.expected ) ? static_cast<IClassFactory*>( factory ) : _null );
        if( FAILED( c.expected ) )
        {
            EXPECT_EQ( _null, factory );
        }
    }
}

TEST_F( COleObjectFactoryTest, RefusesAggregationAndMissingInterfacesWithoutLeaving )
{
    IClassFactory* factory = Factory();
    ASSERT_NE( _null, factory );
    IUnknown* object = _null;
    IUnknown* outer = reinterpret_cast<IUnknown*>( factory );
    EXPECT_EQ( CLASS_E_NOAGGREGATION,
               factory->CreateInstance( outer, IID_IUnknown, reinterpret_cast<void**>( &object ) ) );
    EXPECT_EQ( E_NOINTERFACE, factory->CreateInstance( _null, IID_IOleLink, reinterpret_cast<void**>( &object ) ) );
    EXPECT_EQ( _null, object );
    EXPECT_EQ( 0, State()->mLiveControls );
}

TEST_F( COleObjectFactoryTest, ModuleCanUnloadOnlyWhenNothingLives )
{
    auto canUnload = Export<CanUnloadFunction>( "DllCanUnloadNow" );
    ASSERT_NE( _null, canUnload );
    EXPECT_EQ( S_OK, canUnload() );
    ComPtr<IUnknown> control = Create<IUnknown>( IID_IUnknown );
    ASSERT_NE( _null, control.Get() );
    EXPECT_EQ( S_FALSE, canUnload() );
    control.Reset();
    EXPECT_EQ( S_OK, canUnload() );
    Factory()->LockServer( TRUE );
    EXPECT_EQ( S_FALSE, canUnload() );
    Factory()->LockServer( FALSE );
    EXPECT_EQ( S_OK, canUnload() );
}
} // namespace
