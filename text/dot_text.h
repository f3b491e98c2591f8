// Texts built once into dot-matrix point lists.
#pragma once

class DotText {
  public:
    float* points = nullptr; // owned, 3 floats per point
    int pointCount = 0;

    DotText() = default;
    ~DotText();
    void build(const char* text, int length, float spacing);
    void draw2D(float x, float y, float scale, float dotSize, const float colour[4]);
    void drawInWorld(float x, float y, float scale, float dotSize, const float colour[4]);

    DotText(const DotText&) = delete;
    DotText& operator=(const DotText&) = delete;
};

// The builder's working room: longer texts are cut to this many characters.
inline constexpr int kMaxTextLength = 256;

// Draws an integer with the game's ten digit texts.
void drawNumber(int value, float x, float y, float scale, float spacing, float dotSize,
                const float colour[4]);

// Where drawNumber puts each digit, least significant first: fills digits[i]
// and xs[i] and returns how many digits are drawn (0 for a negative value,
// at most 10).
int layoutNumber(int value, float x, float scale, float spacing, int digits[10], float xs[10]);
