// Transforms through the chain, bounding boxes, draw order, state read back.
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks node geometry, child order and stored properties against results worked out by hand. The
// tests set up a node and read it back without stepping a frame, so the answers must follow from
// the current properties and not from a draw. Transform tests go both ways through the parent
// chain, while the rectangle test needs no engine and runs without the fixture.
class NodeTest : public EngineTest {};

TEST_F(NodeTest, ALayerSquashedVerticallyStaysCentredAndHitTestsThroughTheChain) {
    Layer* room = Layer::create();
    scene->addChild(room);
    room->setScaleY(0.8f);
    Node* piece = Node::create();
    piece->setPosition(100, 900);
    room->addChild(piece);
    struct Case {
        Vec2 layer;
    } cases[] = {{{384, 512}}, {{0, 0}}, {{745, 79}}, {{69, 705}}, {{384, 1024}}};
    for (const auto& c : cases) {
        // The layer scales about its middle, y = 512, and x is untouched. For layer y 79 the
        // screen y is 512 + (79 - 512) * 0.8 = 165.6.
        const Vec2 screen{c.layer.x, 512 + (c.layer.y - 512) * 0.8f};
        const Vec2 back = room->convertToNodeSpace(screen);
        EXPECT_NEAR(back.x, c.layer.x, 1e-3);
        EXPECT_NEAR(back.y, c.layer.y, 1e-3);
        EXPECT_NEAR(room->convertToWorldSpace(c.layer).y, screen.y, 1e-3);
    }
    // Layer point (110, 910) appears at y 830.4. Undoing the squash and then the piece's position
    // (100, 900) leaves (10, 10).
    const Vec2 inPiece = piece->convertToNodeSpace(Vec2{110, 512 + (910 - 512) * 0.8f});
    EXPECT_NEAR(inPiece.x, 10, 1e-3);
    EXPECT_NEAR(inPiece.y, 10, 1e-3);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 300);
    // The box is in the parent's space: 200 - 0.5 * 100 = 150 and 300 - 0.5 * 50 = 275.
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 275, 100, 50));
    n->setAnchorPoint({0.5f, 0.0f});
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 300, 100, 50));
    n->setAnchorPoint({0.5f, 0.5f});
    n->setScale(2.0f, 0.5f);
    // Scaling works about the anchor: the size becomes 200 by 25, so the corner is at 200 - 100 =
    // 100 and 300 - 12.5 = 287.5.
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 287.5f, 200, 25));
    n->setScale(1.0f);
    n->setRotation(90);
    const Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 100, 1e-3);
    EXPECT_NEAR(r.getMidX(), 200, 1e-3);
    // After the quarter turn the box spans y 250 to 350. Unrotated it would stop at 325 and miss
    // this point.
    EXPECT_TRUE(r.containsPoint({200, 345}));
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
    Node* n = Node::create();
    n->setRotation(90);
    const Vec2 right = n->getNodeToParentTransform().apply(Vec2{1, 0});
    EXPECT_NEAR(right.x, 0, 1e-6);
    EXPECT_NEAR(right.y, -1, 1e-6);
}

TEST_F(NodeTest, ChildrenDrawByZOrderThenCreationOrder) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    parent->addChild(d, -1);
    // No frame is drawn here, so the sort is asked for directly. Nodes a and c share z 1 and must
    // keep the order they were added in.
    parent->sortChildren();
    std::vector<Node*> order;
    for (auto& child : parent->getChildren()) order.push_back(child.get());
    EXPECT_EQ(order, (std::vector<Node*>{d, b, a, c}));
}

TEST_F(NodeTest, OpacityAndTagReadBackExactly) {
    Node* n = Node::create();
    // Values close to both ends, where storing opacity as a rounded fraction could return a
    // neighbouring number.
    for (int v : {255, 254, 253, 252, 6, 5, 0}) {
        n->setOpacity(static_cast<std::uint8_t>(v));
        EXPECT_EQ(n->getOpacity(), v);
    }
    scene->addChild(n, 3, 42);
    EXPECT_EQ(scene->getChildByTag(42), n);
    EXPECT_EQ(n->getLocalZOrder(), 3);
}

TEST(Geometry, RectanglesContainTheirEdgesAndIntersect) {
    const Rect r(10, 10, 20, 20);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    // The far edge, 10 + 20 = 30, still counts as inside.
    EXPECT_TRUE(r.containsPoint({30, 30}));
    EXPECT_FALSE(r.containsPoint({30.01f, 20}));
    EXPECT_TRUE(r.intersectsRect(Rect(29, 29, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(31, 10, 5, 5)));
    EXPECT_EQ(stringFormat("Level_%d.png", 3), "Level_3.png");
}

}  // namespace
