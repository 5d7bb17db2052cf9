#include "Common/Queue.h"

#include "AssertCapture.h"
#include "Counted.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A plain record like a thread's task.
struct Record
{
    void* mFunction;
    int mValue;
};

// Pops everything and returns the values in the order they came out.
std::vector<int> Drain( Queue<int>& queue )
{
    std::vector<int> values;
    while( queue.GetLength() != 0 )
    {
        values.push_back( queue.Front() );
        queue.Pop();
    }
    return values;
}

std::vector<int> Range( int first, int last )
{
    std::vector<int> values;
    for( int i = first; i <= last; ++i )
        values.push_back( i );
    return values;
}

TEST( QueueTest, GrowsByItsCapacityAndKeepsPushOrder )
{
    Queue<int> queue;
    EXPECT_EQ( queue.GetSize(), 0u );
    queue.Push( 0 );
    EXPECT_EQ( queue.GetSize(), 16u );
    for( int i = 1; i < 16; ++i )
        queue.Push( i );
    EXPECT_EQ( queue.GetSize(), 16u );
    queue.Push( 16 );
    EXPECT_EQ( queue.GetSize(), 32u );
    EXPECT_EQ( queue.GetLength(), 17u );
    EXPECT_EQ( Range( 0, 16 ), Drain( queue ) );
}

TEST( QueueTest, StorageHasOneSlotMoreThanTheCapacity )
{
    Counted::sLive = 0;
    {
        Queue<Counted> queue;
        Counted element;
        queue.Push( element );
        EXPECT_EQ( Counted::sLive, 1 + 17 );
        for( int i = 0; i < 16; ++i )
            queue.Push( element );
        EXPECT_EQ( Counted::sLive, 1 + 33 );
    }
    EXPECT_EQ( Counted::sLive, 0 );
}

TEST( QueueTest, AWrappedRunKeepsItsOrderThroughGrowth )
{
    Queue<int> queue;
    for( int i = 0; i < 10; ++i )
        queue.Push( i );
    for( int i = 0; i < 8; ++i )
        queue.Pop();
    // Slots 8 and 9 hold 8 and 9; the next 14 wrap past slot 16 to fill the
    // queue, and one more grows it.
    for( int i = 10; i < 24; ++i )
        queue.Push( i );
    EXPECT_EQ( queue.GetLength(), 16u );
    EXPECT_EQ( queue.GetSize(), 16u );
    queue.Push( 24 );
    EXPECT_EQ( queue.GetSize(), 32u );
    EXPECT_EQ( queue.Front(), 8 );

    // The run starts at slot 0 again, so it can fill all 32 places.
    for( int i = 25; i < 40; ++i )
        queue.Push( i );
    EXPECT_EQ( queue.GetSize(), 32u );
    EXPECT_EQ( Range( 8, 39 ), Drain( queue ) );
}

TEST( QueueTest, PushingItsOwnFrontWhileFullCopiesItFirst )
{
    Queue<int> queue;
    for( int i = 0; i < 16; ++i )
        queue.Push( 100 + i );
    queue.Push( queue.Front() );
    std::vector<int> expected = Range( 100, 115 );
    expected.push_back( 100 );
    EXPECT_EQ( Drain( queue ), expected );
}

TEST( QueueTest, PopOnAnEmptyQueueChangesNothing )
{
    Queue<int> queue;
    queue.Pop();
    EXPECT_EQ( queue.GetLength(), 0u );
    queue.Push( 1 );
    queue.Pop();
    queue.Pop();
    EXPECT_EQ( queue.GetLength(), 0u );
    queue.Push( 2 );
    queue.Push( 3 );
    EXPECT_EQ( ( std::vector<int>{ 2, 3 } ), Drain( queue ) );
}

TEST( QueueTest, ClearDropsTheElementsAndKeepsTheStorage )
{
    Queue<int> queue;
    for( int i = 0; i < 20; ++i )
        queue.Push( i );
    queue.Pop();
    queue.Clear();
    EXPECT_EQ( queue.GetLength(), 0u );
    EXPECT_EQ( queue.GetSize(), 32u );
    queue.Push( 7 );
    EXPECT_EQ( queue.GetSize(), 32u );
    EXPECT_EQ( ( std::vector<int>{ 7 } ), Drain( queue ) );
}

TEST( QueueTest, FrontOfAnEmptyQueueIsReported )
{
    {
        Queue<Record> queue;
        AssertCapture capture;
        Record& front = queue.Front();
        EXPECT_TRUE( capture.Reported( L"IsIndexValid( mFront )", L"Common/Queue:117" ) );
        EXPECT_EQ( front.mFunction, _null );
    }
    Queue<Record> queue;
    queue.Push( Record{ &queue, 5 } );
    queue.Pop();
    AssertCapture capture;
    queue.Front();
    EXPECT_TRUE( capture.Reported( L"IsIndexValid( mFront )", L"Common/Queue:117" ) );
}

TEST( QueueTest, FrontOfAWrappedRunIsValid )
{
    Queue<int> queue;
    for( int i = 0; i < 16; ++i )
        queue.Push( i );
    for( int i = 0; i < 15; ++i )
        queue.Pop();
    queue.Push( 16 );
    queue.Push( 17 );
    AssertCapture capture;
    // Front at the last slot, back wrapped to slot 1.
    EXPECT_EQ( queue.Front(), 15 );
    queue.Pop();
    EXPECT_EQ( queue.Front(), 16 );
    EXPECT_TRUE( capture.Empty() );
}

TEST( QueueTest, GrownSlotsAreZeroed )
{
    Queue<Record> queue;
    queue.Push( Record{ &queue, 1 } );
    queue.Pop();
    queue.Grow( 0 );
    EXPECT_EQ( queue.GetSize(), 32u );
    AssertCapture capture;
    EXPECT_EQ( queue.Front().mFunction, _null );
    EXPECT_EQ( queue.Front().mValue, 0 );
}

} // namespace
