/*
 * Turns strings into lists of points, one per lit glyph pixel, and draws them on the overlay or in
 * the world. build() has to come first, as both draw methods return at once without points. They
 * pass the object's own array to glVertexPointer, so the caller must have the vertex array
 * enabled. Numbers are drawn from theGame's ready digit texts at positions from layoutNumber.
 */
#include "text/dot_text.h"

#include <GL/gl.h>

#include "core/camera.h"
#include "core/display.h"
#include "core/game.h"
#include "text/glyph_font.h"

DotText::~DotText() {
    delete[] points;
}

void DotText::build(const char* text, int length, float spacing) {
    if (length < 0) length = 0;
    if (length > kMaxTextLength) length = kMaxTextLength;
    // Static scratch shared by all objects, so builds must not run at the same time.
    static unsigned char room[kMaxTextLength][kGlyphBytes];
    int total = 0;
    for (int k = 0; k < length; ++k)
        total += lookupGlyph(static_cast<unsigned char>(text[k]), room[k]);

    delete[] points;
    // The total must match the number of bytes equal to 1, since the loop below writes three
    // floats for each.
    points = new float[total * 3];
    pointCount = total;

    // Cells are 2 units wide plus 2 * spacing on each side; a glyph's pixel
    // centres span 2 units across and 8/3 down, so pixels come out square on
    // the 640 x 480 window.
    const float cellStep = 1.0f + 2.0f * spacing;
    float* out = points;
    for (int k = 0; k < length; ++k) {
        // Centres the string on 0: three characters with spacing 0.1 stand at -2.4, 0 and 2.4.
        const float centre = static_cast<float>(2 * k - (length - 1)) * cellStep;
        for (int i = 0; i < kGlyphBytes; ++i) {
            if (room[k][i] != 1) continue;
            const int r = i / kGlyphSize;
            const int c = i % kGlyphSize;
            // Row 0 is the top of the glyph and gives +1.
            const float rowUnit = (static_cast<float>(15 - r) - 7.5f) / 7.5f;
            *out++ = centre + (static_cast<float>(c) - 7.5f) / 7.5f;
            *out++ = rowUnit * 1.3333334f;
            *out++ = 0.0f;
        }
    }
}

void DotText::draw2D(float x, float y, float scale, float dotSize, const float colour[4]) {
    if (!points) return;
    glVertexPointer(3, GL_FLOAT, 0, points);
    display().pointSize(scale * 640.0f * 0.0625f * dotSize + 0.5f);
    glColor4fv(colour);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, 0.0f);
    glDrawArrays(GL_POINTS, 0, pointCount);
    glPopMatrix();
}

void DotText::drawInWorld(float x, float y, float scale, float dotSize, const float colour[4]) {
    if (!points) return;
    const Camera* camera = theGame->camera;
    glVertexPointer(3, GL_FLOAT, 0, points);
    display().pointSize(camera->zoom * scale * 0.0625f * dotSize + 0.5f);
    glColor4fv(colour);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, 0.0f);
    // Issued last, so it acts on the points first and the text turns about its own centre.
    glRotatef(camera->heading, 0.0f, 0.0f, 1.0f);
    glDrawArrays(GL_POINTS, 0, pointCount);
    glPopMatrix();
}

// Digits come out ones first, placed from the right around the centre x: 1200 gives 0, 0, 2, 1 at
// x + 3, + 1, - 1 and - 3 steps. Zero gives one digit, a negative value none; ten places hold any
// 32-bit int.
int layoutNumber(int value, float x, float scale, float spacing, int digits[10], float xs[10]) {
    if (value < 0) return 0;
    int k = 0;
    for (int rest = value / 10; rest > 0; rest /= 10)
        ++k;
    const float step = scale * (1.0f + spacing);
    for (int i = 0; i <= k; ++i) {
        digits[i] = value % 10;
        value /= 10;
        xs[i] = x + static_cast<float>(k) * step - 2.0f * static_cast<float>(i) * step;
    }
    return k + 1;
}

void drawNumber(int value, float x, float y, float scale, float spacing, float dotSize,
                const float colour[4]) {
    int digits[10];
    float xs[10];
    const int count = layoutNumber(value, x, scale, spacing, digits, xs);
    for (int i = 0; i < count; ++i) {
        DotText* digit = theGame->digitTexts[digits[i]];
        if (digit) digit->draw2D(xs[i], y, scale, dotSize, colour);
    }
}
