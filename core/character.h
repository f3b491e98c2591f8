// The base of every world object, the shared numeric helpers and the one
// random generator that every consumer draws from.
#pragma once

#include <cstdint>

// pi as the game has always used it; every angle conversion goes through these.
inline constexpr float kPi = 3.141592f;
inline constexpr float degToRad = 3.141592f / 180.0f;
inline constexpr float radToDeg = 180.0f / 3.141592f;

float absF(float x);
float cosF(float a); // radians
float sinF(float a); // radians
// Radians in -pi..pi, the same on every build (core/arc_tangent.cpp).
float atan2F(float y, float x);
float minF(float a, float b);
float planarDistance(const float point[3], float x, float y);

// Float to integer: truncation towards zero.
inline int toInt(float x) {
    return static_cast<int>(x);
}

// Marsaglia's xorshift128, shared by the whole program. Only the field's
// construction reseeds it.
struct XorShift128 {
    uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
    uint32_t next();
};
extern XorShift128 sharedRandom;
void reseedRandom(uint32_t x, uint32_t y, uint32_t z, uint32_t w);
int rand16(); // low 16 bits of the next output, 0..65535

class Character {
  public:
    float position[3];
    float velocity[3];
    float heading; // degrees, never wrapped
    float radius;
    float direction[3];
    int vertexCount;
    float* vertices; // owned, 3 floats per vertex
    int indexCount;
    uint16_t* indices; // owned

    Character();
    ~Character(); // releases the model arrays; deliberately not virtual
    virtual void rebuildModel() {}
    virtual void draw() {}

    // direction = (cos, sin, 0) of heading
    void refreshDirection();
    // Releases the model arrays and allocates new ones of the given sizes.
    void allocateModel(int vertexCount, int indexCount);
    void releaseModel();

    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;
};
