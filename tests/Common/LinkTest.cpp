#include "Common/Link.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Node
{
    static int sLive;

    explicit Node( int value ) : mValue( value ) { ++sLive; }
    ~Node() { --sLive; }

    int mValue;
    // Not null, so that a test sees the list set the links.
    Node* mPrev = reinterpret_cast<Node*>( 1 );
    Node* mNext = reinterpret_cast<Node*>( 1 );
};

int Node::sLive = 0;

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override { Node::sLive = 0; }
};

TEST_F( LinkTest, FirstNodeIsHeadAndTailWithoutLinks )
{
    Link<Node> list;
    Node* node = new Node( 1 );
    list.InsertAfter( list.GetTail(), node );
    EXPECT_EQ( node, list.GetHead() );
    EXPECT_EQ( node, list.GetTail() );
    EXPECT_EQ( node->mPrev, _null );
    EXPECT_EQ( node->mNext, _null );
    EXPECT_EQ( list.GetLength(), 1u );
}

TEST_F( LinkTest, InsertingAfterTheTailLinksBothWays )
{
    Link<Node> list;
    Node* first = new Node( 1 );
    Node* second = new Node( 2 );
    list.InsertAfter( list.GetTail(), first );
    list.InsertAfter( list.GetTail(), second );
    EXPECT_EQ( first, list.GetHead() );
    EXPECT_EQ( second, list.GetTail() );
    EXPECT_EQ( second, first->mNext );
    EXPECT_EQ( first, second->mPrev );
    EXPECT_EQ( second->mNext, _null );
    EXPECT_EQ( list.GetLength(), 2u );
}

TEST_F( LinkTest, InsertingInsideKeepsTheTail )
{
    Link<Node> list;
    Node* first = new Node( 1 );
    Node* last = new Node( 3 );
    Node* middle = new Node( 2 );
    list.InsertAfter( list.GetTail(), first );
    list.InsertAfter( list.GetTail(), last );
    list.InsertAfter( first, middle );
    EXPECT_EQ( last, list.GetTail() );

    std::vector<int> forward;
    for( Node* node = list.GetHead(); node != _null; node = node->mNext )
        forward.push_back( node->mValue );
    std::vector<int> backward;
    for( Node* node = list.GetTail(); node != _null; node = node->mPrev )
        backward.push_back( node->mValue );
    EXPECT_EQ( ( std::vector<int>{ 1, 2, 3 } ), forward );
    EXPECT_EQ( ( std::vector<int>{ 3, 2, 1 } ), backward );
    EXPECT_EQ( list.GetLength(), 3u );
}

TEST_F( LinkTest, NullNodeIsReportedAndChangesNothing )
{
    Link<Node> list;
    Node* node = new Node( 1 );
    list.InsertAfter( list.GetTail(), node );
    AssertCapture capture;
    list.InsertAfter( list.GetTail(), _null );
    EXPECT_TRUE( capture.Reported( L"node != _null", L"Common/Link:173" ) );
    EXPECT_EQ( list.GetLength(), 1u );
    EXPECT_EQ( node, list.GetTail() );
    EXPECT_EQ( node->mNext, _null );
}

TEST_F( LinkTest, ClearAndTheDestructorDeleteEveryNode )
{
    {
        Link<Node> list;
        for( int i = 0; i < 5; ++i )
            list.InsertAfter( list.GetTail(), new Node( i ) );
        EXPECT_EQ( Node::sLive, 5 );
        list.Clear();
        EXPECT_EQ( Node::sLive, 0 );
        EXPECT_EQ( list.GetHead(), _null );
        EXPECT_EQ( list.GetTail(), _null );
        EXPECT_EQ( list.GetLength(), 0u );

        list.InsertAfter( list.GetTail(), new Node( 9 ) );
        list.InsertAfter( list.GetTail(), new Node( 10 ) );
        EXPECT_EQ( list.GetLength(), 2u );
    }
    EXPECT_EQ( Node::sLive, 0 );
}

} // namespace
