// The game's own float arc tangent. C libraries round atan2f differently in
// the last bit (emscripten's and glibc's disagree on about one pair in 700),
// and a heading one bit off sends a replay elsewhere; with this copy every
// build computes the same headings. It is the classic float version of the
// freely distributable math library's atan2, whose results are bit for bit
// those of glibc's atan2f, so desktop runs are unchanged. Plain float
// arithmetic only: the same on every IEEE machine without contraction.
//
// Derived from code under this notice:
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
#include <cstdint>
#include <cstring>

#include "core/character.h"

namespace {

int32_t wordOf(float f) {
    int32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

float withSign(float magnitude, bool negative) {
    return negative ? -magnitude : magnitude;
}

// atan(0.5), atan(1), atan(1.5), atan(inf), each as a high and a low part.
constexpr float kAtanHigh[] = {4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f,
                               1.5707962513e+00f};
constexpr float kAtanLow[] = {5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f,
                              7.5497894159e-08f};
constexpr float kSeries[] = {3.3333334327e-01f,  -2.0000000298e-01f, 1.4285714924e-01f,
                             -1.1111110449e-01f, 9.0908870101e-02f,  -7.6918758452e-02f,
                             6.6610731184e-02f,  -5.8335702866e-02f, 4.9768779427e-02f,
                             -3.6531571299e-02f, 1.6285819933e-02f};

float atanF(float x) {
    const int32_t hx = wordOf(x), ix = hx & 0x7fffffff;
    if (ix >= 0x4c000000) { // |x| >= 2^25
        if (ix > 0x7f800000) return x + x;
        return hx > 0 ? kAtanHigh[3] + kAtanLow[3] : -kAtanHigh[3] - kAtanLow[3];
    }
    int id;
    if (ix < 0x3ee00000) { // |x| < 0.4375
        if (ix < 0x31000000) return x;
        id = -1;
    } else {
        x = absF(x);
        if (ix < 0x3f300000) { // 7/16 <= |x| < 11/16
            id = 0;
            x = (2.0f * x - 1.0f) / (2.0f + x);
        } else if (ix < 0x3f980000) { // < 19/16
            id = 1;
            x = (x - 1.0f) / (x + 1.0f);
        } else if (ix < 0x401c0000) { // < 39/16
            id = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        } else {
            id = 3;
            x = -1.0f / x;
        }
    }
    const float z = x * x, w = z * z;
    const float* a = kSeries;
    const float s1 = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
    const float s2 = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
    if (id < 0) return x - x * (s1 + s2);
    const float r = kAtanHigh[id] - ((x * (s1 + s2) - kAtanLow[id]) - x);
    return hx < 0 ? -r : r;
}

} // namespace

float atan2F(float y, float x) {
    constexpr float kPiHigh = 3.1415927410e+00f, kPiLow = -8.7422776573e-08f;
    constexpr float kHalfPi = 1.5707963705e+00f, kQuarterPi = 7.8539818525e-01f;
    const int32_t hx = wordOf(x), ix = hx & 0x7fffffff;
    const int32_t hy = wordOf(y), iy = hy & 0x7fffffff;
    if (ix > 0x7f800000 || iy > 0x7f800000) return x + y; // NaN
    if (hx == 0x3f800000) return atanF(y);                // x = 1
    const bool yNegative = hy < 0, xNegative = hx < 0;
    if (iy == 0) return xNegative ? withSign(kPiHigh, yNegative) : y;
    if (ix == 0) return withSign(kHalfPi, yNegative);
    if (ix == 0x7f800000) {
        if (iy == 0x7f800000)
            return withSign(xNegative ? 3.0f * kQuarterPi : kQuarterPi, yNegative);
        return xNegative ? withSign(kPiHigh, yNegative) : withSign(0.0f, yNegative);
    }
    if (iy == 0x7f800000) return withSign(kHalfPi, yNegative);

    const int32_t k = (iy - ix) >> 23;
    float z;
    if (k > 60)
        z = kHalfPi + 0.5f * kPiLow; // |y/x| > 2^60
    else if (xNegative && k < -60)
        z = 0.0f;
    else
        z = atanF(absF(y / x));
    if (!xNegative) return withSign(z, yNegative);
    return yNegative ? (z - kPiLow) - kPiHigh : kPiHigh - (z - kPiLow);
}
