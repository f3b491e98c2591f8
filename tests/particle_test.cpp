// Particle pools: the emission cursor, the generator draws, the countdown and
// the size-batched point drawing read back from the headless context.
#include <GL/gl.h>

#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "core/character.h"
#include "projectiles/particle.h"
#include "support/gl_context.h"

namespace {

std::unique_ptr<ParticlePool> freshPool() {
    return std::make_unique<ParticlePool>();
}

void emitOne(ParticlePool& pool, int count = 1, float radius = 0.0f, float size = 10.0f,
             int life = 10) {
    pool.emit(count, 100.0f, 200.0f, 55.0f, radius, 1.0f, 2.0f, 9.0f, 0.0f, size, life, 1.0f, 0.5f,
              0.25f, 0.8f);
}

// How many numbers the shared generator has given between two states.
int drawsBetween(XorShift128 before, const XorShift128& after) {
    for (int n = 0; n < 100000; ++n) {
        if (before.x == after.x && before.y == after.y && before.z == after.z &&
            before.w == after.w)
            return n;
        before.next();
    }
    return -1;
}

TEST(ParticlePool, StartsFreeWithZeroedArraysAndCursorZero) {
    auto pool = freshPool();
    EXPECT_EQ(pool->cursor, 0);
    for (int i = 0; i < ParticlePool::kSlots; ++i) {
        ASSERT_EQ(pool->slots[i].lifeLeft, 0) << i;
        ASSERT_EQ(pool->slots[i].shown[3], 0.0f) << i;
        ASSERT_EQ(pool->slots[i].position[0], 0.0f) << i;
    }
}

// A machine's pool comes back from the free list exactly as a new one: a
// stale slot would show up as a stray point or change the emission order.
// Both kinds: a pool made on the heap, and one from the start-up reserve,
// whose written pages go back to the kernel on release.
TEST(ParticlePool, RecycledPoolIsAsCleanAsANewOne) {
    for (bool fromReserve : {false, true}) {
        if (fromReserve) ParticlePool::reserve(1);
        ParticlePool* used = ParticlePool::acquire();
        ASSERT_EQ(used->reserved, fromReserve);
        used->cursor = 700;
        emitOne(*used, 40, 30.0f, 12.0f, 5);
        used->cursor = 2000;
        emitOne(*used, 48, 30.0f, 12.0f, 5); // up to the last slot
        used->update();
        ASSERT_EQ(used->highWater, 2048);
        ParticlePool::release(used);
        ParticlePool* again = ParticlePool::acquire();
        ASSERT_EQ(again, used); // the most recently released pool is handed out first

        auto fresh = freshPool();
        EXPECT_EQ(again->cursor, 0);
        EXPECT_EQ(again->highWater, 0);
        EXPECT_EQ(again->reserved, fromReserve); // its counters' page was kept
        for (int i = 0; i < ParticlePool::kSlots; ++i) {
            const Particle& a = again->slots[i];
            const Particle& b = fresh->slots[i];
            ASSERT_EQ(a.lifeLeft, 0) << i;
            ASSERT_EQ(a.life, b.life) << i;
            ASSERT_EQ(a.radius, b.radius) << i;
            ASSERT_EQ(a.alpha, b.alpha) << i;
            for (int k = 0; k < 2; ++k) {
                ASSERT_EQ(a.position[k], b.position[k]) << i;
                ASSERT_EQ(a.velocity[k], b.velocity[k]) << i;
            }
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(a.shown[k], b.shown[k]) << i;
        }
        // Still usable: an emission lands in slot 0 again.
        emitOne(*again);
        EXPECT_EQ(again->slots[0].lifeLeft, 10);
        ParticlePool::release(again);
        if (!fromReserve)
            delete ParticlePool::acquire(); // a heap pool is not kept for the next case
    }
}

// Slots at and above the high-water mark have never held a particle, so the
// per-frame work stops there; a slot emitted far up still moves and fades.
TEST(ParticlePool, UpdateReachesTheHighestSlotEverUsed) {
    auto pool = freshPool();
    pool->cursor = 2047;
    emitOne(*pool);
    EXPECT_EQ(pool->highWater, 2048);
    pool->update();
    EXPECT_EQ(pool->slots[2047].lifeLeft, 9);
    EXPECT_FLOAT_EQ(pool->slots[2047].position[0], 101.0f);
    EXPECT_FLOAT_EQ(pool->slots[2047].shown[3], 0.8f * 9.0f / 10.0f);
}

struct CursorCase {
    const char* name;
    int cursor;
    int busyFrom, busyTo; // slots [busyFrom, busyTo) are live before the emission
    int count;
    std::vector<int> expectSlots; // slots that become live, in order
    int expectCursor;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name;
}

class CursorRule : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorRule, EmitsIntoTheFirstFreeSlotFromTheCursorOnly) {
    const CursorCase& c = GetParam();
    auto pool = freshPool();
    pool->cursor = c.cursor;
    for (int i = c.busyFrom; i < c.busyTo; ++i)
        pool->slots[i].lifeLeft = 99;
    const XorShift128 before = sharedRandom;

    emitOne(*pool, c.count);

    std::vector<int> fresh;
    for (int i = 0; i < ParticlePool::kSlots; ++i)
        if (pool->slots[i].lifeLeft == 10) fresh.push_back(i);
    EXPECT_EQ(fresh, c.expectSlots);
    EXPECT_EQ(pool->cursor, c.expectCursor);
    // Four draws per emitted particle, none for a skipped one.
    EXPECT_EQ(drawsBetween(before, sharedRandom), 4 * static_cast<int>(c.expectSlots.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorRule,
                         ::testing::Values(
                             // Busy from the cursor to the end: nothing, although 0..99 are free.
                             CursorCase{"blockedAboveCursor", 100, 100, 2048, 3, {}, 100},
                             // The cursor steps by one, not to the slot that was used.
                             CursorCase{"skipsBusySlots", 0, 0, 10, 2, {10, 11}, 2},
                             CursorCase{"lastSlotOnly", 100, 100, 2047, 2, {2047}, 101},
                             // Wrapping happens only through the single step.
                             CursorCase{"wrapsAtTheEnd", 2047, 0, 0, 2, {0, 2047}, 1},
                             CursorCase{"nonPositiveCount", 5, 0, 0, -3, {}, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticlePool, EmissionUsesItsFourDrawsForPlaceAndSpeed) {
    auto pool = freshPool();
    XorShift128 replay = sharedRandom;
    pool->emit(1, 100.0f, 200.0f, 55.0f, 30.0f, 1.0f, 2.0f, 9.0f, 4.0f, 7.0f, 12, 0.1f, 0.2f, 0.3f,
               0.4f);
    float u[4];
    for (float& v : u)
        v = static_cast<float>(replay.next() & 0xFFFF) / 65536.0f;

    const Particle& p = pool->slots[0];
    float a1 = u[0] * 2.0f * 3.141592f, r1 = u[1] * 30.0f;
    float a2 = u[2] * 2.0f * 3.141592f, s = u[3] * 4.0f;
    EXPECT_EQ(p.position[0], 100.0f + cosF(a1) * r1);
    EXPECT_EQ(p.position[1], 200.0f + sinF(a1) * r1);
    EXPECT_EQ(p.velocity[0], 1.0f + cosF(a2) * s);
    EXPECT_EQ(p.velocity[1], 2.0f + sinF(a2) * s);
    EXPECT_EQ(p.radius, 7.0f);
    EXPECT_EQ(p.life, 12);
    EXPECT_EQ(p.lifeLeft, 12);
    EXPECT_EQ(p.alpha, 0.4f);
    EXPECT_EQ(p.shown[3], 0.0f); // not shown before its first update
}

TEST(ParticlePool, ZeroSpawnRadiusAndSpreadKeepEveryParticleOnItsPoint) {
    auto pool = freshPool();
    emitOne(*pool, 50);
    for (int i = 0; i < 50; ++i) {
        const Particle& p = pool->slots[i];
        ASSERT_EQ(p.position[0], 100.0f);
        ASSERT_EQ(p.position[1], 200.0f);
        ASSERT_EQ(p.velocity[0], 1.0f);
        ASSERT_EQ(p.velocity[1], 2.0f);
    }
}

TEST(ParticlePool, UpdateMovesCountsDownAndFadesAlpha) {
    auto pool = freshPool();
    emitOne(*pool, 1, 0.0f, 10.0f, 4);
    pool->update();
    EXPECT_EQ(pool->slots[0].lifeLeft, 3);
    const Particle& p = pool->slots[0];
    EXPECT_EQ(p.position[0], 101.0f);
    EXPECT_EQ(p.position[1], 202.0f);
    EXPECT_EQ(p.shown[0], 1.0f);
    EXPECT_EQ(p.shown[1], 0.5f);
    EXPECT_EQ(p.shown[2], 0.25f);
    EXPECT_FLOAT_EQ(p.shown[3], 0.8f * 3.0f / 4.0f);
    for (int i = 0; i < 3; ++i)
        pool->update();
    EXPECT_EQ(pool->slots[0].lifeLeft, 0); // free again
    EXPECT_EQ(p.shown[3], 0.0f);
    pool->update(); // a free slot is left alone
    EXPECT_EQ(p.position[0], 104.0f);
}

// The world drawn one unit per pixel with the origin at the drawable's centre.
class ParticleDraw : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        usePixelProjection();
    }
    void TearDown() override { glDisableClientState(GL_VERTEX_ARRAY); }

    // Lit pixels in the 40 x 40 box centred on world (x, y).
    int litAround(int x, int y) {
        glFinish();
        std::vector<uint8_t> box(40 * 40 * 4);
        glReadPixels(320 + x - 20, 240 + y - 20, 40, 40, GL_RGBA, GL_UNSIGNED_BYTE, box.data());
        int lit = 0;
        for (size_t i = 0; i < box.size(); i += 4)
            if (box[i] | box[i + 1] | box[i + 2]) ++lit;
        return lit;
    }
    static void put(ParticlePool& pool, int slot, float x, float y, float size, int life) {
        pool.cursor = slot;
        pool.emit(1, x, y, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, size, life, 1.0f, 1.0f, 1.0f, 1.0f);
    }
};

TEST_F(ParticleDraw, EachRunOfSizesGetsItsOwnPointSize) {
    auto pool = freshPool();
    // Sizes 20, 5, 20 in slot order: three batches; a wrong flush would draw
    // the middle point at 10 pixels or the outer ones at 2.5.
    put(*pool, 0, -100.5f, 0.5f, 20.0f, 10);
    put(*pool, 1, 0.5f, 0.5f, 5.0f, 10);
    put(*pool, 2, 100.5f, 0.5f, 20.0f, 10);
    pool->update();
    pool->draw();
    EXPECT_EQ(litAround(-100, 0), 100); // 10 x 10 pixels
    EXPECT_EQ(litAround(100, 0), 100);
    int small = litAround(0, 0); // 2.5 pixels: 2 x 2 or 3 x 3 by rounding
    EXPECT_TRUE(small == 4 || small == 9) << small;

    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(ParticleDraw, LifeOneIsNeverDrawn) {
    auto pool = freshPool();
    put(*pool, 0, 0.5f, 0.5f, 20.0f, 1);
    pool->update();
    EXPECT_EQ(pool->slots[0].lifeLeft, 0);
    pool->draw();
    EXPECT_EQ(litAround(0, 0), 0);
}

TEST_F(ParticleDraw, EmittedAfterUpdateShowsTheSlotsStaleEntryUntilTheNextUpdate) {
    auto pool = freshPool();
    // A never-used slot holds alpha 0: nothing visible under additive blending.
    put(*pool, 0, 0.5f, 0.5f, 20.0f, 10);
    pool->draw();
    EXPECT_EQ(litAround(0, 0), 0);
    pool->update();
    pool->draw();
    EXPECT_EQ(litAround(0, 0), 100);
}

} // namespace
