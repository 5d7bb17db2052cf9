// The control made in this process by its own class factory, so that the
// test can look at the host it fills; the page's parameters come through a
// real property bag, as a browser hands them over.
#include "ZentuviaOCXCtrl.h"

#include "../Common/ArrayTexts.h"
#include "InstallFixture.h"
#include "PageParameters.h"
#include "PagePropertyBag.h"
#include "Platform/System.h"
#include "ZentuviaOCXPropPage.h"
#include "framework/ComPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using Params = std::vector<std::pair<std::wstring, std::wstring>>;

class ZentuviaOCXCtrlTest : public plugintest::InstallFixture
{
protected:
    void SetUp() override
    {
        plugintest::InstallFixture::SetUp();
        ASSERT_TRUE( SUCCEEDED( CoInitializeEx( _null, COINIT_APARTMENTTHREADED ) ) );
        sFreeSpace = { { L"c:", 600 * plugintest::kMB } };
        // COM finds the class of the registered ProgID and creates the control
        // through this program's own factory, which is registered for it here,
        // so that the test can look at the host the control fills.
        CLSID clsid = {};
        ASSERT_EQ( CLSIDFromProgID( L"ZENTUVIAOCX.ZentuviaOCXCtrl.1", &clsid ), S_OK );
        ASSERT_TRUE( IsEqualCLSID( clsid, ZentuviaOCXCtrl::factory.m_clsid ) );
        ASSERT_EQ( CoRegisterClassObject( clsid, static_cast<IClassFactory*>( &ZentuviaOCXCtrl::factory ),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &mClassRegistration ),
                   S_OK );
        HRESULT result =
            CoCreateInstance( clsid, _null, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag, mPersist.ReceiveVoid() );
        ASSERT_EQ( result, S_OK );
        ASSERT_EQ( GetModuleHandleW( L"ZentuviaOCX.dll" ), _null ) << "the object is this program's own";
        mControl = static_cast<ZentuviaOCXCtrl*>( static_cast<COleControl*>( mPersist.Get() ) );
    }

    void TearDown() override
    {
        if( mPersist )
            EXPECT_EQ( mPersist.Detach()->Release(), 0u ) << "every reference the test took came back";
        RemoveLauncher();
        if( mClassRegistration != 0 )
            CoRevokeClassObject( mClassRegistration );
        CoUninitialize();
        plugintest::InstallFixture::TearDown();
    }

    HRESULT Load( const Params& params )
    {
        PagePropertyBag* bag = new PagePropertyBag( params );
        HRESULT result = mPersist->Load( bag, _null );
        EXPECT_EQ( bag->Release(), 0u ) << "the control keeps no reference on the bag";
        return result;
    }

    // The launcher is looked for in the user's local application-data folder.
    void InstallLauncher()
    {
        mLauncher = GetLauncherPath( GetLocalAppDataDirectory() ).Str();
        if( filetest::Exists( mLauncher ) )
            return;
        std::wstring folder = mLauncher.substr( 0, mLauncher.rfind( L'\\' ) );
        mMadeLauncherFolder = !filetest::Exists( folder );
        CreateDirectoryW( folder.c_str(), _null );
        filetest::WriteBytes( mLauncher, { 'M', 'Z' } );
        mMadeLauncher = true;
    }

    void RemoveLauncher()
    {
        if( mMadeLauncher )
            DeleteFileW( mLauncher.c_str() );
        if( mMadeLauncherFolder )
            RemoveDirectoryW( mLauncher.substr( 0, mLauncher.rfind( L'\\' ) ).c_str() );
        mMadeLauncher = mMadeLauncherFolder = false;
    }

    LoaderHost& Host() { return mControl->mHost; }

    DWORD mClassRegistration = 0;
    ComPtr<IPersistPropertyBag> mPersist;
    ZentuviaOCXCtrl* mControl = _null;
    std::wstring mLauncher;
    bool mMadeLauncher = false;
    bool mMadeLauncherFolder = false;
};
} // namespace

TEST_F( ZentuviaOCXCtrlTest, ConstructionPresetsTheLocalizedMessage )
{
    // The test prefix speaks English.
    ASSERT_EQ( PRIMARYLANGID( GetUserDefaultUILanguage() ), LANG_ENGLISH );
    EXPECT_STREQ( Host().mMessage.Str(), L"Another zentu game is already running. Please close it and refresh." );
    EXPECT_EQ( Host().mInstance, _null );
    EXPECT_EQ( Host().mFocusState, 0xFFFFFFFFu );
    EXPECT_EQ( mControl->mSubclassedWindow, _null );
    EXPECT_EQ( mControl->mOldWndProc, 0 );
    EXPECT_EQ( mControl->mOldUserData, 0 );
}

TEST_F( ZentuviaOCXCtrlTest, NoParametersGiveAnEmptyLibraryLoader )
{
    ASSERT_EQ( Load( {} ), S_OK );
    EXPECT_NE( Host().mInstance, _null );
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"" );
    EXPECT_EQ( Host().mUseLauncher, 0 );
    EXPECT_EQ( Host().mLoaderPath.Length(), 0u );
    EXPECT_EQ( Host().mParamNames.GetLength(), 0u );
    EXPECT_EQ( sQueries, 0 ) << "no install folder is chosen";
}

TEST_F( ZentuviaOCXCtrlTest, LibraryModeTakesLibraryAndIgnoresExeName )
{
    // No launcher is installed in the test's prefix unless a test puts one there.
    ASSERT_FALSE( filetest::Exists( GetLauncherPath( GetLocalAppDataDirectory() ).Str() ) );
    ASSERT_EQ( Load( { { L"liburl", L"\thttp://h/l.lod" },
                       { L"libmd5", L"LD" },
                       { L"exeurl", L"http://h/g.exe" },
                       { L"exemd5", L"ED" },
                       { L"exename", L"g.exe" },
                       { L"game", L"tank" } } ),
               S_OK );
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"http://h/l.lod" );
    EXPECT_STREQ( Host().mLoaderMD5.Str(), L"LD" );
    EXPECT_EQ( Host().mUseLauncher, 0 );
    EXPECT_EQ( std::wstring( Host().mLoaderPath.Str() ), sProfile + L"\\zentu\\tank\\zentuvia-64.lod" );
}

TEST_F( ZentuviaOCXCtrlTest, LauncherModeTakesExecutableAndItsName )
{
    InstallLauncher();
    ASSERT_EQ( Load( { { L"liburl", L"http://h/l.lod" },
                       { L"libmd5", L"LD" },
                       { L"exeurl", L"http://h/g.exe" },
                       { L"exemd5", L"ED" },
                       { L"exename", L"bin\\g.exe" },
                       { L"app", L"tank" } } ),
               S_OK );
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"http://h/g.exe" );
    EXPECT_STREQ( Host().mLoaderMD5.Str(), L"ED" );
    EXPECT_EQ( Host().mUseLauncher, 1 );
    EXPECT_EQ( std::wstring( Host().mLoaderPath.Str() ), sProfile + L"\\zentu\\tank\\g.exe" );
}

TEST_F( ZentuviaOCXCtrlTest, AppWinsOverGameAndSizeDefaults )
{
    struct Case
    {
        Params params;
        const wchar_t* folder; // under the profile's zentu folder, or a drive form
    };
    const Case cases[] = {
        { { { L"game", L"g" }, { L"app", L"a" } }, L"a" },
        { { { L"game", L"g" }, { L"app", L"" } }, L"g" },
        // c: has 600 MB, e: 10 GB: 512 fits on c:, 700 only on e:, -1 nowhere.
        { { { L"game", L"s" } }, L"s" },
        { { { L"game", L"s" }, { L"size", L"700" } }, L"e:\\zentu\\s" },
        { { { L"game", L"s" }, { L"size", L"-1" } }, L"s" },
    };
    for( const Case& c : cases )
    {
        filetest::RemoveTree( sProfile + L"\\zentu" );
        sFreeSpace = { { L"c:", 600 * plugintest::kMB }, { L"e:", 10240 * plugintest::kMB } };
        Host().Reset();
        ASSERT_EQ( Load( c.params ), S_OK );
        std::wstring folder = c.folder;
        if( folder.find( L':' ) == std::wstring::npos )
            folder = sProfile + L"\\zentu\\" + folder;
        std::wstring game = folder.substr( folder.rfind( L'\\' ) + 1 );
        EXPECT_EQ( RecordText( game ), folder ) << c.params[0].second;
    }
}

TEST_F( ZentuviaOCXCtrlTest, ParamsAreHandedOnInOrderSkippingEmptyOnes )
{
    ASSERT_EQ( Load( { { L"param0", L"cdnip=10.0.0.1|10.0.0.2" },
                       { L"param2", L"" },
                       { L"param5", L"foaparam=x=y" },
                       { L"param8", L"plain" } } ),
               S_OK );
    EXPECT_EQ( Texts( Host().mParamNames ), ( std::vector<std::wstring>{ L"cdnip", L"foaparam", L"param8" } ) );
    EXPECT_EQ( Texts( Host().mParamValues ), ( std::vector<std::wstring>{ L"10.0.0.1|10.0.0.2", L"x=y", L"plain" } ) );
    EXPECT_EQ( Texts( Host().mCdnAddresses ), ( std::vector<std::wstring>{ L"10.0.0.1", L"10.0.0.2" } ) );
}

TEST_F( ZentuviaOCXCtrlTest, ParametersAreTakenOnceUntilTheHostIsReset )
{
    ASSERT_EQ( Load( { { L"liburl", L"first" }, { L"param0", L"a=1" } } ), S_OK );
    ASSERT_EQ( Load( { { L"liburl", L"second" }, { L"param0", L"b=2" } } ), S_OK );
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"first" );
    EXPECT_EQ( Texts( Host().mParamNames ), ( std::vector<std::wstring>{ L"a" } ) );

    // A save is an exchange too and must not change the host.
    PagePropertyBag* saved = new PagePropertyBag( {} );
    EXPECT_EQ( mPersist->Save( saved, FALSE, TRUE ), S_OK );
    saved->Release();
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"first" );

    // A host shutdown ends with Reset, which clears mInstance.
    Host().Reset();
    ASSERT_EQ( Load( { { L"liburl", L"third" }, { L"param0", L"c=3" } } ), S_OK );
    EXPECT_STREQ( Host().mLoaderUrl.Str(), L"third" );
    EXPECT_EQ( Texts( Host().mParamNames ), ( std::vector<std::wstring>{ L"c" } ) );
}

TEST_F( ZentuviaOCXCtrlTest, ObjectSafetyAnswers )
{
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ( mPersist.As( IID_IObjectSafety, &safety ), S_OK );
    const IID kMissing = { 0x12345678, 0x1234, 0x1234, { 1, 2, 3, 4, 5, 6, 7, 8 } };

    struct SetCase
    {
        const IID* iid;
        DWORD mask;
        DWORD enabled;
        HRESULT answer;
    };
    const SetCase sets[] = {
        { &IID_IDispatch, 0, 0, S_OK },     { &IID_IDispatch, 0, 7, S_OK },
        { &IID_IDispatch, 1, 0, E_FAIL },   { &IID_IDispatch, 1, 1, S_OK },
        { &IID_IDispatch, 1, 3, S_OK },     { &IID_IDispatch, 3, 7, S_OK },
        { &IID_IDispatch, 3, 1, E_FAIL },   { &IID_IDispatch, 2, 2, S_OK },
        { &IID_IDispatch, 4, 4, E_FAIL },   { &IID_IPersistPropertyBag, 3, 3, S_OK },
        { &kMissing, 4, 0, E_NOINTERFACE }, { &kMissing, 3, 3, E_NOINTERFACE },
    };
    for( const SetCase& c : sets )
        EXPECT_EQ( safety->SetInterfaceSafetyOptions( *c.iid, c.mask, c.enabled ), c.answer )
            << c.mask << "/" << c.enabled;

    struct GetCase
    {
        const IID* iid;
        HRESULT answer;
    };
    const GetCase gets[] = {
        { &IID_IDispatch, S_OK },
        { &IID_IObjectSafety, S_OK },
        { &IID_IPersistPropertyBag, S_OK },
        { &kMissing, E_NOINTERFACE },
    };
    for( const GetCase& c : gets )
    {
        DWORD supported = 0, enabled = 0;
        EXPECT_EQ( safety->GetInterfaceSafetyOptions( *c.iid, &supported, &enabled ), c.answer );
        EXPECT_EQ( supported, 3u );
        EXPECT_EQ( enabled, 3u ) << "nothing set is remembered";
    }

    // The interface shares the control's identity and reference count.
    ComPtr<IUnknown> fromSafety;
    ComPtr<IUnknown> fromControl;
    ASSERT_EQ( safety.As( IID_IUnknown, &fromSafety ), S_OK );
    ASSERT_EQ( mPersist.As( IID_IUnknown, &fromControl ), S_OK );
    EXPECT_EQ( fromSafety.Get(), fromControl.Get() );
    fromSafety.Reset();
    fromControl.Reset();
    EXPECT_EQ( safety.Detach()->Release(), 1u );
}

TEST_F( ZentuviaOCXCtrlTest, FixedAnswers )
{
    ComPtr<IOleObject> object;
    ASSERT_EQ( mPersist.As( IID_IOleObject, &object ), S_OK );
    DWORD status = 0;
    EXPECT_EQ( object->GetMiscStatus( DVASPECT_CONTENT, &status ), S_OK );
    EXPECT_EQ( status, ZentuviaOCXCtrl::kMiscStatus );

    CLSID clsid = {};
    EXPECT_EQ( mPersist->GetClassID( &clsid ), S_OK );
    EXPECT_TRUE( IsEqualCLSID( clsid, ZentuviaOCXCtrl::guid ) );

    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ( mPersist.As( IID_ISpecifyPropertyPages, &pages ), S_OK );
    CAUUID list = {};
    EXPECT_EQ( pages->GetPages( &list ), S_OK );
    ASSERT_EQ( list.cElems, 1u );
    EXPECT_TRUE( IsEqualCLSID( list.pElems[0], ZentuviaOCXPropPage::guid ) );
    CoTaskMemFree( list.pElems );
}
