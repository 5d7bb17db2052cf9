/*
 * Checks the class factory side of the test control DLL, through its exported entry points and
 * through the factory that COM hands out. The tests ask which class IDs the module serves, what
 * CreateInstance refuses, and how live objects and LockServer decide the answer of
 * DllCanUnloadNow.
 */
#include "FrameworkFixture.h"

namespace
{
class COleObjectFactoryTest : public FrameworkFixture
{
protected:
    template <typename Function>
    Function Export( const char* name )
    {
        // Called for its side effect: it makes COM load the DLL, and GetModuleHandleW finds only
        // modules that are already loaded.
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
    ASSERT_NE( getClassObject, _null );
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
        // Starts as a non-null junk pointer, so that the check for null below proves the refusal
        // wrote it.
        void* factory = reinterpret_cast<void*>( 1 );
        EXPECT_EQ( getClassObject( *c.clsid, IID_IClassFactory, &factory ), c.expected );
        // Taken over, so that the reference is given back whatever the answer was.
        ComPtr<IClassFactory> held;
        held.Attach( SUCCEEDED( c.expected ) ? static_cast<IClassFactory*>( factory ) : _null );
        if( FAILED( c.expected ) )
            EXPECT_EQ( factory, _null );
    }
}

TEST_F( COleObjectFactoryTest, RefusesAggregationAndMissingInterfacesWithoutLeaving )
{
    IClassFactory* factory = Factory();
    ASSERT_NE( factory, _null );
    IUnknown* object = _null;
    IUnknown* outer = reinterpret_cast<IUnknown*>( factory );
    EXPECT_EQ( factory->CreateInstance( outer, IID_IUnknown, reinterpret_cast<void**>( &object ) ),
               CLASS_E_NOAGGREGATION );
    EXPECT_EQ( factory->CreateInstance( _null, IID_IOleLink, reinterpret_cast<void**>( &object ) ), E_NOINTERFACE );
    EXPECT_EQ( object, _null );
    // An object built before its interface query failed must be destroyed again, which brings the
    // count back to 0.
    EXPECT_EQ( State()->mLiveControls, 0 );
}

TEST_F( COleObjectFactoryTest, ModuleCanUnloadOnlyWhenNothingLives )
{
    auto canUnload = Export<CanUnloadFunction>( "DllCanUnloadNow" );
    ASSERT_NE( canUnload, _null );
    // The fixture already holds a class factory here, so S_OK also shows that a held factory alone
    // does not keep the module in use.
    EXPECT_EQ( canUnload(), S_OK );
    ComPtr<IUnknown> control = Create<IUnknown>( IID_IUnknown );
    ASSERT_NE( control.Get(), _null );
    EXPECT_EQ( canUnload(), S_FALSE );
    control.Reset();
    EXPECT_EQ( canUnload(), S_OK );
    Factory()->LockServer( TRUE );
    EXPECT_EQ( canUnload(), S_FALSE );
    Factory()->LockServer( FALSE );
    EXPECT_EQ( canUnload(), S_OK );
}
} // namespace
