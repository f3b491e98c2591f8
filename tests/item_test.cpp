// The repair-item chain: appending, pruning taken items from the tail,
// unlinking and destroying, and drawing the "S" labels of the active ones.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/camera.h"
#include "core/game.h"
#include "projectiles/item.h"
#include "support/gl_context.h"
#include "support/test_game.h"
#include "text/dot_text.h"

namespace {

// x positions of the items after the head, in chain order.
std::vector<float> chainXs(const Item& head) {
    std::vector<float> xs;
    for (const Item* it = head.next; it; it = it->next)
        xs.push_back(it->position[0]);
    return xs;
}

TEST(ItemChain, HeadIsAnInactiveOwnerWithItsLabel) {
    Item head;
    EXPECT_EQ(head.active, 0);
    EXPECT_EQ(head.next, nullptr);
    EXPECT_EQ(head.radius, 1.0f);
    ASSERT_NE(head.label, nullptr);
    EXPECT_GT(head.label->pointCount, 0); // the "S" glyph
}

TEST(ItemChain, AddItemAppendsActiveItemsAtTheTail) {
    Item head;
    head.addItem(10.0f, 20.0f, 30.0f);
    head.addItem(40.0f, 50.0f, 60.0f);
    head.addItem(10.0f, 20.0f, 30.0f); // the same spot again is a separate item
    EXPECT_EQ(chainXs(head), (std::vector<float>{10.0f, 40.0f, 10.0f}));
    const Item* second = head.next->next;
    EXPECT_EQ(second->active, 1);
    EXPECT_EQ(second->radius, 100.0f);
    EXPECT_EQ(second->position[1], 50.0f);
    EXPECT_EQ(second->position[2], 60.0f);
    EXPECT_EQ(head.active, 0);
    head.destroyChain();
}

struct PruneCase {
    std::string actives;           // '1' active, '0' taken, one per item after the head
    std::vector<float> remainingX; // items are placed at x = their index
};

void PrintTo(const PruneCase& c, std::ostream* os) {
    *os << '"' << c.actives << '"';
}

class Prune : public ::testing::TestWithParam<PruneCase> {};

TEST_P(Prune, RemovesEveryTakenItemInOneCallAndKeepsTheOrder) {
    const PruneCase& c = GetParam();
    Item head;
    for (size_t i = 0; i < c.actives.size(); ++i)
        head.addItem(static_cast<float>(i), 0.0f, 0.0f);
    size_t i = 0;
    for (Item* it = head.next; it; it = it->next, ++i)
        it->active = c.actives[i] == '1';
    head.pruneItems();
    EXPECT_EQ(chainXs(head), c.remainingX);
    for (const Item* it = head.next; it; it = it->next)
        EXPECT_EQ(it->active, 1);
    head.destroyChain();
}

INSTANTIATE_TEST_SUITE_P(Patterns, Prune,
                         ::testing::Values(PruneCase{"", {}}, PruneCase{"1", {0}},
                                           PruneCase{"0", {}}, PruneCase{"000", {}},
                                           PruneCase{"010", {1}}, PruneCase{"101", {0, 2}},
                                           PruneCase{"0011", {2, 3}}, PruneCase{"1100", {0, 1}}),
                         [](const auto& info) {
                             return info.param.actives.empty() ? std::string("empty")
                                                               : "items" + info.param.actives;
                         });

TEST(ItemChain, RemoveNextUnlinksOneItem) {
    Item head;
    for (int i = 0; i < 3; ++i)
        head.addItem(static_cast<float>(i), 0.0f, 0.0f);
    Item* second = head.next->next;
    second->removeNext(); // the last item
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(chainXs(head), (std::vector<float>{0.0f, 1.0f}));
    second->removeNext(); // nothing after it: no effect
    EXPECT_EQ(chainXs(head), (std::vector<float>{0.0f, 1.0f}));
    head.removeNext(); // the first item, keeping the rest linked
    EXPECT_EQ(chainXs(head), (std::vector<float>{1.0f}));
    head.destroyChain();
}

TEST(ItemChain, DestroyChainReleasesEverythingAfterTheItem) {
    Item head;
    for (int i = 0; i < 4; ++i)
        head.addItem(static_cast<float>(i), 0.0f, 0.0f);
    head.next->destroyChain();
    EXPECT_EQ(chainXs(head), (std::vector<float>{0.0f}));
    head.destroyChain();
    EXPECT_EQ(head.next, nullptr);
    head.destroyChain(); // an empty chain is fine
    EXPECT_EQ(head.next, nullptr);
}

// One world unit per pixel, origin at the centre of the drawable.
class ItemDraw : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        fixture = std::make_unique<TestGame>();
        theGame->camera->position[0] = theGame->camera->position[1] = 0.0f;
        theGame->camera->heading = 0.0f;
        theGame->camera->zoom = 0.6f;
        usePixelProjection();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        glDisableClientState(GL_VERTEX_ARRAY);
        fixture.reset();
    }

    // Pixels of the item colour (0, 0.8, 0.9) in the 100 x 100 box around (x, y).
    int labelPixels(int x, int y) {
        glFinish();
        readBox(x, y);
        int n = 0;
        for (size_t i = 0; i < sizeof box; i += 4)
            if (box[i] == 0 && std::abs(box[i + 1] - 204) <= 1 && std::abs(box[i + 2] - 230) <= 1)
                ++n;
        return n;
    }
    // Columns of the 100 x 100 box around (x, y) holding any lit pixel.
    int labelWidth(int x, int y) {
        glFinish();
        readBox(x, y);
        int first = 100, last = -1;
        for (int i = 0; i < 100 * 100; ++i)
            if (box[i * 4 + 1] != 0) {
                first = std::min(first, i % 100);
                last = std::max(last, i % 100);
            }
        return last < 0 ? 0 : last - first + 1;
    }
    void readBox(int x, int y) {
        glReadPixels(320 + x - 50, 240 + y - 50, 100, 100, GL_RGBA, GL_UNSIGNED_BYTE, box);
    }
    uint8_t box[100 * 100 * 4] = {};
    std::unique_ptr<TestGame> fixture;
};

TEST_F(ItemDraw, OnlyActiveItemsShowTheirLabelOnTheGround) {
    Item head;
    head.addItem(-150.0f, 0.0f, 5000.0f); // z plays no part
    head.addItem(0.0f, 0.0f, 0.0f);
    head.addItem(150.0f, 0.0f, 0.0f);
    head.next->next->active = 0; // taken this frame, not yet pruned
    head.draw();
    EXPECT_GT(labelPixels(-150, 0), 50);
    EXPECT_EQ(labelPixels(0, 0), 0);
    EXPECT_GT(labelPixels(150, 0), 50);
    // Lying at z = 5000 draws exactly like lying at z = 0.
    EXPECT_EQ(labelPixels(-150, 0), labelPixels(150, 0));
    // Scale 40: a glyph cell of two units spans 80 pixels, plus the 2-pixel dots.
    int width = labelWidth(150, 0);
    EXPECT_GT(width, 40);
    EXPECT_LE(width, 84);
    head.destroyChain();
}

TEST_F(ItemDraw, TheHeadAloneDrawsNothing) {
    Item head;
    head.draw();
    EXPECT_EQ(labelPixels(0, 0), 0);
}

} // namespace
