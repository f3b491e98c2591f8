/*
 * Gives world objects their shared arithmetic, one random sequence and their model storage. Each
 * draw advances the same four words of state, so the order of calls across the program decides
 * what every caller gets.
 */
#include "core/character.h"

#include <cmath>

XorShift128 sharedRandom;

float absF(float x) {
    return std::fabs(x);
}
float cosF(float a) {
    return static_cast<float>(std::cos(static_cast<double>(a)));
}
float sinF(float a) {
    return static_cast<float>(std::sin(static_cast<double>(a)));
}
float minF(float a, float b) {
    return b > a ? a : b;
}

float planarDistance(const float point[3], float x, float y) {
    double dx = static_cast<double>(point[0]) - x;
    // Differences and squares are taken in double, leaving one rounding to float at the end; z is
    // ignored.
    double dy = static_cast<double>(point[1]) - y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

uint32_t XorShift128::next() {
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

void reseedRandom(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
    // At least one word must be non-zero: from four zeros next() yields zero for ever.
    sharedRandom.x = x;
    sharedRandom.y = y;
    sharedRandom.z = z;
    sharedRandom.w = w;
}

int rand16() {
    return static_cast<int>(sharedRandom.next() & 0xFFFFu);
}

Character::Character()
    : position{0, 0, 0}, velocity{0, 0, 0}, heading(0), radius(1.0f), direction{0, 0, 0},
      vertexCount(0), vertices(nullptr), indexCount(0), indices(nullptr) {}

Character::~Character() {
    releaseModel();
}

void Character::refreshDirection() {
    float a = (heading + 0.0f) * degToRad;
    direction[0] = cosF(a);
    direction[1] = sinF(a);
    direction[2] = 0.0f;
}

void Character::allocateModel(int newVertexCount, int newIndexCount) {
    releaseModel();
    vertexCount = newVertexCount;
    indexCount = newIndexCount;
    vertices = new float[static_cast<size_t>(newVertexCount) * 3]();
    indices = new uint16_t[static_cast<size_t>(newIndexCount)]();
}

void Character::releaseModel() {
    delete[] vertices;
    delete[] indices;
    // Null makes a second release harmless, such as the destructor's after an explicit one; the
    // counts keep their old values.
    vertices = nullptr;
    indices = nullptr;
}
