// Transforms through the chain, bounding boxes, draw order, state read back.
#include <functional>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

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
        // The layer scales about the screen's middle, y = 512, and x stays as it is. The point
        // (745, 79) lies 433 below the middle, which shrinks to 346.4 and puts it at y = 165.6 on
        // the screen.
        const Vec2 screen{c.layer.x, 512 + (c.layer.y - 512) * 0.8f};
        const Vec2 back = room->convertToNodeSpace(screen);
        EXPECT_NEAR(back.x, c.layer.x, 1e-3);
        EXPECT_NEAR(back.y, c.layer.y, 1e-3);
        EXPECT_NEAR(room->convertToWorldSpace(c.layer).y, screen.y, 1e-3);
    }
    // The screen point of (110, 910) in the layer, at y = 830.4. The piece sits at (100, 900), so
    // undoing both transforms leaves (10, 10).
    const Vec2 inPiece = piece->convertToNodeSpace(Vec2{110, 512 + (910 - 512) * 0.8f});
    EXPECT_NEAR(inPiece.x, 10, 1e-3);
    EXPECT_NEAR(inPiece.y, 10, 1e-3);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 300);
    // The anchor is the point of the node that lies on its position: 200 - 0.5 × 100 = 150 and 300
    // - 0.5 × 50 = 275. With the anchor at the bottom edge, the box starts at y = 300.
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 275, 100, 50));
    n->setAnchorPoint({0.5f, 0.0f});
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 300, 100, 50));
    n->setAnchorPoint({0.5f, 0.5f});
    n->setScale(2.0f, 0.5f);
    // Scaling works about the anchor: the box becomes 200 × 25 around (200, 300), so it starts at
    // 100 and 287.5.
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 287.5f, 200, 25));
    n->setScale(1.0f);
    n->setRotation(90);
    const Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 100, 1e-3);
    EXPECT_NEAR(r.getMidX(), 200, 1e-3);
    // 45 above the centre: inside the turned box, which reaches 50, and outside the unturned one,
    // which reaches 25.
    EXPECT_TRUE(r.containsPoint({200, 345}));
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
    Node* n = Node::create();
    n->setRotation(90);
    const Vec2 right = n->getNodeToParentTransform().apply(Vec2{1, 0});
    EXPECT_NEAR(right.x, 0, 1e-6);
    // y points up, so a vector to the right that ends up pointing down has turned clockwise.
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
    parent->sortChildren();
    std::vector<Node*> order;
    for (auto& child : parent->getChildren()) order.push_back(child.get());
    // a and c share z-order 1 and keep the order in which they were added, so the sort must not
    // swap equals.
    EXPECT_EQ(order, (std::vector<Node*>{d, b, a, c}));
}

TEST_F(NodeTest, OpacityAndTagReadBackExactly) {
    Node* n = Node::create();
    // Values near both ends, where a detour through a fraction and back would most easily lose
    // one.
    for (int v : {255, 254, 253, 252, 6, 5, 0}) {
        n->setOpacity(static_cast<std::uint8_t>(v));
        EXPECT_EQ(n->getOpacity(), v);
    }
    scene->addChild(n, 3, 42);
    EXPECT_EQ(scene->getChildByTag(42), n);
    EXPECT_EQ(n->getLocalZOrder(), 3);
}

// Records what a scene submits, one entry per quad. With `runs` it takes
// runs of rectangles as the batching renderer does; without, every sprite
// comes one by one through drawTexturedRect.
struct QuadRecorder final : Renderer {
    struct Drawn {
        Texture* texture;
        BlendMode blend;
        Quad quad;
    };
    explicit QuadRecorder(bool takesRuns) : runs(takesRuns) {}
    void beginFrame(Size) override {}
    void endFrame() override {}
    // The blend is worked out for each quad from its colour and from whether the texture is
    // opaque, while a run is recorded with the blend it was begun with. The comparison therefore
    // also checks that whoever begins a run has worked out the same blend.
    void drawQuads(Texture& t, BlendMode b, const Quad* q, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i)
            drawn.push_back({&t, drawnBlend(b, q[i].v[0].rgba, t.isOpaque()), q[i]});
    }
    RectRun beginRects(Texture& t, BlendMode b, std::size_t count) override {
        // An empty run tells the caller that runs aren't taken, and the sprites then come singly.
        if (!runs)
            return {};
        // The caller writes straight into this vector, so it must not be resized until endRects.
        // count has to be at least 1, because front() needs an element.
        room.assign(count, Quad{});
        runTexture = &t;
        runBlend = b;
        ++runsBegun;
        return {room.front().v};
    }
    // Fewer quads may be written than were asked for, since room is reserved before it is known
    // which sprites draw. The rest of the room is thrown away.
    void endRects(std::size_t written) override {
        EXPECT_LE(written, room.size());
        for (std::size_t i = 0; i < written; ++i) drawn.push_back({runTexture, runBlend, room[i]});
        room.clear();
    }
    bool runs;
    std::vector<Drawn> drawn;
    std::vector<Quad> room;
    // Texture and blend of the run now open, kept from beginRects for endRects. There is one slot,
    // so runs can't overlap.
    Texture* runTexture = nullptr;
    BlendMode runBlend{};
    int runsBegun = 0;
};

TEST_F(NodeTest, SpritesDrawnAsARunGiveTheQuadsTheirOwnVisitsWould) {
    const auto image = [](bool opaque, const char* name) {
        std::vector<std::uint8_t> px(4 * 4 * 4, 200);
        if (!opaque)
            px[3] = 0;
        return RefPtr<Texture>(Texture::createFromPixels(4, 4, std::move(px), name));
    };
    const RefPtr<Texture> a = image(true, "a"), b = image(false, "b");
    const auto sprite = [](Node* parent, Texture* t, float x, float y, int z = 0) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(x, y);
        parent->addChild(s, z);
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(Node*, Texture*, Texture*)> build;
    } cases[] = {
        {"one image, turned and scaled",
         [&](Node* root, Texture* ta, Texture*) {
             // Each sprite gets its own turn, scale and anchor; the last has 132 degrees, a scale
             // of 2 by 0.6 and an anchor at 0.4. A run that reused its neighbour's transform would
             // show at once.
             for (float i = 0; i < 5; ++i) {
                 Sprite* s = sprite(root, ta, 10.0f * i, 7.0f * i);
                 s->setRotation(33.0f * i);
                 s->setScale(1 + 0.25f * i, 1 - 0.1f * i);
                 s->setAnchorPoint({0.1f * i, 0.3f});
             }
         }},
        {"hidden, transparent and imageless ones between",
         [&](Node* root, Texture* ta, Texture*) {
             // The three in the middle are candidates for leaving no quad, so a run has to pass
             // over them without a gap or a stale entry.
             sprite(root, ta, 1, 1);
             sprite(root, ta, 2, 2)->setVisible(false);
             sprite(root, ta, 3, 3)->setOpacity(0);
             sprite(root, nullptr, 4, 4);
             sprite(root, ta, 5, 5);
         }},
        {"another image, another blend, a tint, half opacity between",
         [&](Node* root, Texture* ta, Texture* tb) {
             // Image and blend belong to the run, colour to the quad. The third sprite has the
             // first one's image but must still come after the second: gathering by image would
             // change what covers what.
             sprite(root, ta, 1, 1);
             sprite(root, tb, 2, 2);
             sprite(root, ta, 3, 3);
             sprite(root, ta, 4, 4)->setBlendMode(BlendMode::Additive);
             sprite(root, ta, 5, 5)->setColor({255, 0, 0});
             sprite(root, ta, 6, 6)->setOpacity(128);  // over an opaque image: now blended
             sprite(root, ta, 7, 7)->setOpacity(128);
             sprite(root, ta, 8, 8);
         }},
        {"a sprite with children between, children behind and in front",
         [&](Node* root, Texture* ta, Texture*) {
             sprite(root, ta, 1, 1);
             // Children below zero draw before their parent and the others after it, so the order
             // is 1, 5, 6, the parent, 7, 8, 3, 4. The parent can't simply join its siblings' run,
             // and its children also turn with it.
             Sprite* parent = sprite(root, ta, 100, 100);
             parent->setRotation(90);
             sprite(parent, ta, 5, 5, -1);
             sprite(parent, ta, 6, 6, -1);
             sprite(parent, ta, 7, 7, 1);
             sprite(parent, ta, 8, 8, 1);
             sprite(root, ta, 3, 3);
             sprite(root, ta, 4, 4);
         }},
        {"under a turned, scaled, half-transparent layer",
         [&](Node* root, Texture* ta, Texture* tb) {
             Node* layer = Node::create();
             layer->setPosition(300, 200);
             layer->setRotation(-20);
             layer->setScale(0.5f);
             layer->setOpacity(128);
             layer->setCascadeOpacityEnabled(true);
             root->addChild(layer);
             // The third of the four has the other image, so the run is broken inside the layer as
             // well.
             for (float i = 0; i < 4; ++i) sprite(layer, i == 2 ? tb : ta, 9 * i, 0);
             sprite(layer, ta, 50, 50)->setOpacity(1);  // shown as 0 under the layer
             sprite(layer, ta, 60, 60);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        scene->addChild(root);
        c.build(root, a.get(), b.get());
        // The same tree is visited twice, once for each way of drawing; the one-by-one result is
        // the measure.
        QuadRecorder alone(false), inRuns(true);
        root->visit(alone, AffineTransform::identity(), 255);
        root->visit(inRuns, AffineTransform::identity(), 255);
        // Without a run begun, the test would compare the one-by-one path with itself.
        EXPECT_GT(inRuns.runsBegun, 0);
        ASSERT_EQ(inRuns.drawn.size(), alone.drawn.size());
        for (std::size_t i = 0; i < alone.drawn.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& want = alone.drawn[i];
            const auto& got = inRuns.drawn[i];
            EXPECT_EQ(got.texture, want.texture);
            EXPECT_EQ(got.blend, want.blend);
            for (int k = 0; k < 4; ++k) {
                const QuadVertex &g = got.quad.v[k], &w = want.quad.v[k];
                // Positions may differ in the last bits, as the two ways may order their
                // arithmetic differently; texture coordinates and colours must match exactly.
                EXPECT_FLOAT_EQ(g.x, w.x);
                EXPECT_FLOAT_EQ(g.y, w.y);
                EXPECT_EQ(g.u, w.u);
                EXPECT_EQ(g.v, w.v);
                EXPECT_EQ(g.rgba, w.rgba);
            }
        }
        root->removeFromParent();
    }
}

TEST(Geometry, RectanglesContainTheirEdgesAndIntersect) {
    const Rect r(10, 10, 20, 20);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_TRUE(r.containsPoint({30, 30}));
    EXPECT_FALSE(r.containsPoint({30.01f, 20}));
    EXPECT_TRUE(r.intersectsRect(Rect(29, 29, 5, 5)));
    // The first rectangle ends at x = 30 and this one starts at 31, while the one before overlaps
    // it by one unit.
    EXPECT_FALSE(r.intersectsRect(Rect(31, 10, 5, 5)));
    EXPECT_EQ(stringFormat("Level_%d.png", 3), "Level_3.png");
}

}  // namespace
