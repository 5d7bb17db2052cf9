#include "Common/Array.h"

#include "AssertCapture.h"
#include "Common/String.h"
#include "Counted.h"

#include <gtest/gtest.h>

namespace
{

class ArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { Counted::sLive = 0; }
};

TEST_F( ArrayTest, GrowsByItsCapacityFrom16 )
{
    Array<String> array;
    EXPECT_EQ( array.GetSize(), 0u );
    for( u32 i = 0; i < 17; ++i )
    {
        EXPECT_EQ( i, array.Add( String( L"x" ) ) );
        EXPECT_EQ( i < 16 ? 16u : 32u, array.GetSize() ) << "after add " << i;
    }
    EXPECT_EQ( array.GetLength(), 17u );
    for( int i = 0; i < 64 - 17; ++i )
        array.Add( String( L"y" ) );
    array.Add( String( L"z" ) );
    EXPECT_EQ( array.GetSize(), 128u );
    EXPECT_TRUE( array.GetLast() == L"z" );
    EXPECT_TRUE( array[0] == L"x" );
    EXPECT_TRUE( array[16] == L"x" );
    EXPECT_TRUE( array[17] == L"y" );
}

TEST_F( ArrayTest, EverySlotIsALiveObjectAndGrowthDestroysTheOldOnes )
{
    {
        Array<Counted> array;
        Counted element;
        element.mValue = 7;
        for( int i = 0; i < 17; ++i )
            array.Add( element );
        // 32 slots and the local element; the 16 old slots were destroyed.
        EXPECT_EQ( Counted::sLive, 33 );
        EXPECT_EQ( array[16].mValue, 7 );

        array.Clear( false );
        EXPECT_EQ( Counted::sLive, 33 );
        array.Clear( true );
        EXPECT_EQ( Counted::sLive, 1 );
        EXPECT_EQ( array.GetSize(), 0u );

        array.Add( element );
        EXPECT_EQ( Counted::sLive, 17 );
    }
    EXPECT_EQ( Counted::sLive, 0 );
}

TEST_F( ArrayTest, ClearKeepsOrFreesTheStorage )
{
    Array<String> array;
    for( int i = 0; i < 17; ++i )
        array.Add( String( L"abcdef" ) );
    ASSERT_EQ( array.GetSize(), 32u );

    array.Clear( false );
    EXPECT_EQ( array.GetLength(), 0u );
    EXPECT_EQ( array.GetSize(), 32u );
    EXPECT_EQ( array.Add( String( L"xy" ) ), 0u );
    EXPECT_EQ( array.GetSize(), 32u );
    // The stale slot's block is large enough, so it is reused.
    EXPECT_EQ( array[0].mSize, 7u );
    EXPECT_TRUE( array[0] == L"xy" );

    array.Clear( true );
    EXPECT_EQ( array.GetSize(), 0u );
    EXPECT_EQ( array.Add( String( L"q" ) ), 0u );
    EXPECT_EQ( array.GetSize(), 16u );
}

TEST_F( ArrayTest, AddingAnEmptyStringEmptiesAStaleSlot )
{
    Array<String> array;
    array.Add( String( L"stale" ) );
    array.Clear( false );
    array.Add( String() );
    EXPECT_EQ( array[0].Length(), 0u );
    EXPECT_TRUE( array[0] == L"" );
}

TEST_F( ArrayTest, CopyHasTheSameCapacityLengthAndTexts )
{
    Array<String> source;
    for( int i = 0; i < 17; ++i )
        source.Add( String( L"old" ) );
    source.Clear( false );
    source.Add( String( L"a" ) );
    source.Add( String( L"bb" ) );
    source.Add( String( L"ccc" ) );

    Array<String> copy( source );
    EXPECT_EQ( copy.GetSize(), 32u );
    EXPECT_EQ( copy.GetLength(), 3u );
    EXPECT_TRUE( copy[0] == L"a" );
    EXPECT_TRUE( copy[1] == L"bb" );
    EXPECT_TRUE( copy[2] == L"ccc" );
    EXPECT_NE( source[0].Str(), copy[0].Str() );
}

TEST_F( ArrayTest, CopyOfAnEmptyArrayMakesNoStorage )
{
    Array<Counted> source;
    Array<Counted> copy( source );
    EXPECT_EQ( copy.GetSize(), 0u );
    EXPECT_EQ( Counted::sLive, 0 );
}

TEST_F( ArrayTest, AddingItsOwnElementWhileFullCopiesItBeforeGrowing )
{
    Array<String> array;
    for( int i = 0; i < 16; ++i )
        array.Add( String( i == 15 ? L"last" : L"x" ) );
    ASSERT_EQ( array.GetLength(), array.GetSize() );
    EXPECT_EQ( array.Add( array[15] ), 16u );
    EXPECT_TRUE( array[16] == L"last" );
}

TEST_F( ArrayTest, PointerElementsAreNeitherOwnedNorFreed )
{
    Counted objects[20];
    {
        Array<Counted*> array;
        for( Counted& object : objects )
            array.Add( &object );
        EXPECT_EQ( array.GetSize(), 32u );
        EXPECT_EQ( &objects[19], array.GetLast() );
        EXPECT_EQ( &objects[3], array[3] );
    }
    EXPECT_EQ( Counted::sLive, 20 );
}

TEST_F( ArrayTest, InvalidAccessIsReportedAndTouchesNoElement )
{
    Array<String> array;
    array.Add( String( L"a" ) );
    const Array<String>& constant = array;

    struct Case
    {
        s32 index;
        bool useConstant;
        const wchar_t* sourceAndLine;
    };
    const Case cases[] = {
        { 1, false, L"Common/Array:102" },          { -1, false, L"Common/Array:102" },
        { 0x7FFFFFFF, false, L"Common/Array:102" }, { 1, true, L"Common/Array:100" },
        { -1, true, L"Common/Array:100" },
    };
    for( const Case& c : cases )
    {
        AssertCapture capture;
        const String& element = c.useConstant ? constant[c.index] : array[c.index];
        EXPECT_TRUE( capture.Reported( L"IsIndexValid( index )", c.sourceAndLine ) ) << c.index << " " << c.useConstant;
        EXPECT_NE( &array[0], &element );
    }

    AssertCapture capture;
    array[5] = L"written";
    EXPECT_EQ( array.GetLength(), 1u );
    EXPECT_TRUE( array[0] == L"a" );
    EXPECT_TRUE( capture.Reported( L"IsIndexValid( index )", L"Common/Array:102" ) );
}

TEST_F( ArrayTest, GetLastOfAnEmptyArrayIsReported )
{
    Array<String> array;
    {
        AssertCapture capture;
        array.GetLast();
        EXPECT_TRUE( capture.Reported( L"mLength > 0", L"Common/Array:110" ) );
    }
    Array<int*> pointers;
    AssertCapture capture;
    EXPECT_EQ( pointers.GetLast(), _null );
    EXPECT_TRUE( capture.Reported( L"mLength > 0", L"Common/Array:110" ) );

    AssertCapture quiet;
    array.Add( String( L"a" ) );
    array.GetLast();
    array[0];
    EXPECT_TRUE( quiet.Empty() );
}

} // namespace
