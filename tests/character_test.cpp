#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/character.h"

TEST(Generator, StartUpSeedsGiveTheStandardXorshift128Sequence) {
    XorShift128 g;
    EXPECT_EQ(g.next(), 3701687786u);
    EXPECT_EQ(g.next(), 458299110u);
    EXPECT_EQ(g.next(), 2500872618u);
}

TEST(Generator, Rand16IsTheLowHalfOfTheSharedGenerator) {
    reseedRandom(123456789u, 362436069u, 521288629u, 88675123u);
    EXPECT_EQ(rand16(), 17898); // 3701687786 & 0xFFFF
    EXPECT_EQ(rand16(), static_cast<int>(458299110u & 0xFFFFu));

    // Reseeding replays the sequence; a different seed gives another one.
    reseedRandom(123456789u, 362436069u, 521288629u, 88675123u);
    EXPECT_EQ(rand16(), 17898);
    reseedRandom(1u, 2u, 3u, 4u);
    XorShift128 expected{1u, 2u, 3u, 4u};
    for (int i = 0; i < 100; ++i) {
        int r = rand16();
        ASSERT_EQ(r, static_cast<int>(expected.next() & 0xFFFFu)) << "draw " << i;
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 65535);
    }
}

TEST(Helpers, AngleFactorsUseTheGamesPi) {
    EXPECT_FLOAT_EQ(degToRad, 0.0174532886f);
    EXPECT_FLOAT_EQ(radToDeg, 57.2957916f);
    EXPECT_NE(degToRad, static_cast<float>(M_PI / 180.0)); // not full precision
}

TEST(Helpers, MinReturnsSecondArgumentUnlessItIsGreater) {
    EXPECT_EQ(minF(1.0f, 3.0f), 1.0f);
    EXPECT_EQ(minF(3.0f, 1.0f), 1.0f);
    // Equal values: the second argument comes back (visible in the sign of zero).
    EXPECT_TRUE(std::signbit(minF(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(minF(-0.0f, 0.0f)));
    EXPECT_EQ(minF(2.0f, 2.0f), 2.0f);
}

TEST(Helpers, PlanarDistanceIgnoresHeight) {
    const float point[3] = {0.0f, 0.0f, 100.0f};
    EXPECT_EQ(planarDistance(point, 3.0f, 4.0f), 5.0f);
    const float other[3] = {-3.0f, 10.0f, -7.0f};
    EXPECT_EQ(planarDistance(other, -3.0f, 10.0f), 0.0f);
    EXPECT_EQ(absF(-2.5f), 2.5f);
}

TEST(Helpers, FloatToIntegerTruncatesTowardsZero) {
    struct Case {
        float in;
        int out;
    } cases[] = {{-1.5f, -1}, {-0.7f, 0}, {2.9f, 2}, {-2.9f, -2}, {0.0f, 0}, {65535.99f, 65535}};
    for (const Case& c : cases)
        EXPECT_EQ(toInt(c.in), c.out) << c.in;
}

// The game's own arc tangent must give the desktop C library's atan2f bit
// for bit (the desktop runs, and their golden digests, depend on it), over
// the ranges the game feeds it and at the special values.
TEST(Helpers, ArcTangentMatchesTheDesktopLibraryBitForBit) {
    auto same = [](float y, float x) {
        const float ours = atan2F(y, x), library = std::atan2(y, x);
        return std::memcmp(&ours, &library, sizeof ours) == 0 ||
               (ours != ours && library != library);
    };
    const float inf = INFINITY;
    const float specials[] = {0.0f,   -0.0f, 1.0f,  -1.0f,  0.5f, 1.5f, 2.4375f,
                              1e-30f, 1e30f, 3e38f, -3e38f, inf,  -inf, NAN};
    for (float y : specials)
        for (float x : specials)
            EXPECT_TRUE(same(y, x)) << "atan2(" << y << ", " << x << ")";
    // Coordinate differences of the field, near and far.
    XorShift128 g{1u, 2u, 3u, 4u};
    auto coordinate = [&g] {
        const float unit = static_cast<float>(static_cast<int32_t>(g.next())) / 2147483648.0f;
        return unit * ((g.next() & 1) ? 8000.0f : 40.0f);
    };
    int mismatches = 0;
    for (int i = 0; i < 1000000; ++i) {
        const float y = coordinate(), x = coordinate();
        if (!same(y, x) && ++mismatches <= 5)
            ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << atan2F(y, x)
                          << ", the library gives " << std::atan2(y, x);
    }
}

TEST(Character, HeadingIsNeverWrappedAndDirectionFollowsIt) {
    Character c;
    EXPECT_EQ(c.radius, 1.0f);
    EXPECT_EQ(c.vertices, nullptr);
    EXPECT_EQ(c.indices, nullptr);
    c.heading = 450.0f;
    c.refreshDirection();
    EXPECT_EQ(c.heading, 450.0f);
    EXPECT_NEAR(c.direction[0], 0.0f, 1e-5f);
    EXPECT_NEAR(c.direction[1], 1.0f, 1e-6f);
    EXPECT_EQ(c.direction[2], 0.0f);

    Character d;
    d.heading = 90.0f;
    d.refreshDirection();
    EXPECT_NEAR(c.direction[0], d.direction[0], 1e-5f);
    EXPECT_NEAR(c.direction[1], d.direction[1], 1e-6f);
}

TEST(Character, ModelArraysAreReplacedAndReleased) {
    Character c;
    c.allocateModel(10, 11);
    ASSERT_NE(c.vertices, nullptr);
    ASSERT_NE(c.indices, nullptr);
    EXPECT_EQ(c.vertexCount, 10);
    EXPECT_EQ(c.indexCount, 11);
    EXPECT_EQ(c.vertices[29], 0.0f);
    c.allocateModel(3, 4); // the old arrays go first (the sanitizer build sees a leak)
    EXPECT_EQ(c.vertexCount, 3);
    c.releaseModel();
    EXPECT_EQ(c.vertices, nullptr);
    EXPECT_EQ(c.indices, nullptr);
}
