/*
 * Generates a coloured coastline map, keeps a window of its cells around a given point and draws
 * them as blended squares with outlines. The constructor finds the coastline, rebuildModel() makes
 * the square and paints the map from it, and updateWindow() copies nearby cells into the slot
 * arrays that draw() reads. greyGroundCellAt() changes map bytes only, so the change shows after
 * the next updateWindow() that covers the cell. The coastline search and the painting both reseed
 * the shared generator, so random numbers drawn after building a Field follow on from the
 * painting's fixed seed.
 */
#include "world/field.h"

#include <GL/gl.h>

#include <cstddef>

#include "core/game.h"
#include "core/ground_cells.h"
#include "machines/player.h"

namespace {

constexpr int kMaxCoastAttempts = 5000;

// Seeds the shared generator from one attempt number (32-bit wrapping).
void seedFromAttempt(uint32_t i) {
    // Each word is mixed from the one before, and unsigned arithmetic wraps without overflow.
    // Attempt 1 gives x = 1 * 123456789 + 1 = 123456790.
    uint32_t x = (i ^ (i >> 30)) * 123456789u + 1u;
    uint32_t y = (x ^ (x >> 30)) * 123456789u + 2u;
    uint32_t z = (y ^ (y >> 30)) * 123456789u + 3u;
    uint32_t w = (z ^ (z >> 30)) * 123456789u + 4u;
    reseedRandom(x, y, z, w);
}

// The cast keeps only the low eight bits, so 256 would become 0. The colour formulas in
// rebuildModel() stay below that.
inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(toInt(v));
}

// GL's column-major product a * b.
void multiply(const float a[16], const float b[16], float out[16]) {
    // Element (row, column) lies at column * 4 + row. `out` is written while the inputs are still
    // being read, so it must not be the same array as `a` or `b`.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

// Whether the cell square of half size `half` around `at` lies wholly beyond
// one side of the clip volume under `mvp`. GL clips such a fill and its
// outline away entirely, so leaving them out changes no pixel. The 1 %
// margin (about 3 pixels) covers any rounding between this and the driver's
// own transform.
bool outsideView(const float mvp[16], const float at[3], float half) {
    constexpr float kMargin = 1.01f;
    int right = 0, left = 0, top = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = at[0] + ((corner & 1) ? half : -half);
        const float y = at[1] + ((corner & 2) ? half : -half);
        const float z = at[2];
        const float cx = mvp[0] * x + mvp[4] * y + mvp[8] * z + mvp[12];
        const float cy = mvp[1] * x + mvp[5] * y + mvp[9] * z + mvp[13];
        // A point is inside the clip volume while its x and y lie within -w..w; `edge` is that w
        // widened by the margin.
        const float edge = (mvp[3] * x + mvp[7] * y + mvp[11] * z + mvp[15]) * kMargin;
        right += cx > edge;
        left += cx < -edge;
        top += cy > edge;
        bottom += cy < -edge;
    }
    // All four corners must be beyond the same side. A cell with corners beyond different sides
    // may still cross the view, so it is drawn.
    return right == 4 || left == 4 || top == 4 || bottom == 4;
}

} // namespace

Field::Field()
    : windowColumns(13), windowRows(13), mapColours(nullptr), windowPositions(nullptr),
      windowColours(nullptr), coastline(nullptr), mapColumns(100), mapRows(300), cellSize(300.0f),
      coastAttempt(0) {
    const int slots = windowColumns * windowRows;
    mapColours = new uint8_t[static_cast<size_t>(mapColumns) * mapRows * 4]();
    windowPositions = new float[static_cast<size_t>(slots) * 3]();
    windowColours = new float[static_cast<size_t>(slots) * 4]();
    coastline = new float[static_cast<size_t>(mapRows)]();

    // A random walk from the middle column that must pass the middle again at
    // y ~ 0 and y ~ 22500, bend ~4 columns to -x near y ~ 12000 and ~6 to +x
    // near y ~ 33000. The search always ends on the same walk.
    coastline[0] = static_cast<float>(mapColumns) * 0.5f;
    // The seed depends on the attempt number alone, so each run tries the same walks in the same
    // order. If none passed, the last one tried would stay in `coastline`.
    for (int attempt = 1; attempt <= kMaxCoastAttempts; ++attempt) {
        coastAttempt = attempt;
        seedFromAttempt(static_cast<uint32_t>(attempt));
        for (int j = 1; j < mapRows; ++j) {
            // Maps the 16-bit number to a step from -1 to just under 1 column: 0 gives -1, 32768
            // gives 0 and 49152 gives 0.5.
            float step = (static_cast<float>(rand16()) / 65536.0f - 0.5f) * 2.0f;
            coastline[j] = coastline[j - 1] + step;
        }
        // With the start at column 50, the walk must be within 49..51 at rows 150 and 225, 45..47
        // at row 190 and 53..59 at row 260.
        const float start = coastline[0];
        if (absF(coastline[150] - start) < 1.0f && absF(coastline[190] - start + 4.0f) < 1.0f &&
            absF(coastline[225] - start) < 1.0f && absF(coastline[260] - start - 6.0f) < 3.0f)
            break;
    }

    // The order matters: painting reads the finished coastline, and filling the window reads the
    // painted map.
    rebuildModel();
    updateWindow(0.0f, 0.0f, 0.0f);
}

Field::~Field() {
    delete[] mapColours;
    delete[] windowPositions;
    delete[] windowColours;
    delete[] coastline;
}

// Repaints the whole map from `coastline`, so a later call also undoes the cells greyed by
// greyGroundCellAt().
void Field::rebuildModel() {
    allocateModel(4, 5);
    const float half = cellSize / 2.0f;
    for (int i = 0; i < 4; ++i) {
        vertices[i * 3 + 0] = (i % 3 == 0) ? half : -half;
        vertices[i * 3 + 1] = (i < 2) ? -half : half;
        vertices[i * 3 + 2] = 0.0f;
    }
    // The indices are 0, 1, 2, 3, 0. The repeated corner closes the outline when drawn as a line
    // strip; in the triangle fan it only adds a triangle of no area.
    for (int i = 0; i < 5; ++i)
        indices[i] = static_cast<uint16_t>(i % 4);

    // Reseeding here keeps the colours independent of how many attempts the coastline took.
    reseedRandom(0x0EB79A2Bu, 0x35CD1489u, 0xAEF76440u, 0xE70A136Eu);
    for (int j = 0; j < mapRows; ++j) {
        for (int k = 0; k < mapColumns; ++k) {
            const float u = static_cast<float>(rand16()) / 65536.0f;
            // Signed distance from the shoreline in columns, negative towards the land. The sand
            // band is 0.8 columns wide, so a row has at most one sand cell and may have none: a
            // coastline at 49.5 is 0.5 away from both column 49 and column 50.
            const float d = static_cast<float>(k) - coastline[j];
            uint8_t* cell = mapColours + (static_cast<size_t>(j) * mapColumns + k) * 4;
            if (absF(d) < 0.4f) { // sand
                cell[0] = toByte(150.0f + 12.0f * u);
                cell[1] = toByte(125.0f + 10.0f * u);
                cell[2] = toByte(100.0f + 8.0f * u);
            } else if (k < toInt(coastline[j] + 0.4f)) { // land
                cell[0] = toByte(25.0f + 20.0f * u);
                cell[1] = toByte(100.0f + 10.0f * u);
                cell[2] = toByte(50.0f + 15.0f * u);
            } else { // sea, lighter in the five columns off the shore
                // At d = 2 this is 3, so red runs from 61 to 73 as u goes from 0 to 1; from d = 5
                // on only u varies the colour.
                const float shallow = 5.0f - d;
                const float v = u + (shallow > 0.0f ? shallow : 0.0f);
                cell[0] = toByte(25.0f + 12.0f * v);
                cell[1] = toByte(75.0f + 8.0f * v);
                cell[2] = toByte(180.0f + 4.0f * v);
            }
            cell[3] = 75;
        }
    }
}

void Field::updateWindow(float x, float y, float /*z*/) {
    const int halfRows = (windowRows - 1) / 2;
    const int halfColumns = (windowColumns - 1) / 2;
    // Cell centres sit at 300 * (c - 49.5), 300 * (r - 149.5).
    const float centreColumn = static_cast<float>(mapColumns - 1) / 2.0f;
    const float centreRow = static_cast<float>(mapRows - 1) / 2.0f;
    const float columnOrigin = static_cast<float>(mapColumns) * cellSize / 2.0f;
    const float rowOrigin = static_cast<float>(mapRows) * cellSize / 2.0f;
    for (int i = 0; i < windowRows; ++i) {
        // Rows run downwards from the top of the window while columns run upwards: at y = 0 the
        // middle slot is row 150, i = 0 is row 156 and i = 12 is row 144.
        const int r = toInt((y + rowOrigin) / cellSize - static_cast<float>(i - halfRows));
        if (r < 0 || r >= mapRows) continue;
        for (int j = 0; j < windowColumns; ++j) {
            const int c =
                toInt((x + columnOrigin) / cellSize + static_cast<float>(j - halfColumns));
            if (c < 0 || c >= mapColumns) continue;
            const int s = i * windowColumns + j;
            windowPositions[s * 3 + 0] = cellSize * (static_cast<float>(c) - centreColumn);
            windowPositions[s * 3 + 1] = cellSize * (static_cast<float>(r) - centreRow);
            windowPositions[s * 3 + 2] = 0.0f;
            const uint8_t* cell = mapColours + (static_cast<size_t>(r) * mapColumns + c) * 4;
            for (int k = 0; k < 4; ++k)
                windowColours[s * 4 + k] = static_cast<float>(cell[k]) / 255.0f;
        }
    }
}

// Returns the cell's number, not its byte offset, or -1 off the map. The point (0, 0) is column
// 50, row 150, so cell 15050.
int Field::cellIndexAt(float x, float y) {
    const int c = toInt((static_cast<float>(mapColumns) * 0.5f * cellSize + x) / cellSize);
    const int r = toInt((static_cast<float>(mapRows) * 0.5f * cellSize + y) / cellSize);
    if (c < 0 || c > mapColumns - 1 || r < 0 || r > mapRows - 1) return -1;
    return r * mapColumns + c;
}

void Field::draw() {
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Outlines fade with the distance from the player.
    float px = 0.0f, py = 0.0f;
    if (theGame != nullptr && theGame->player != nullptr) {
        px = theGame->player->position[0];
        py = theGame->player->position[1];
    }
    float projection[16], modelView[16], mvp[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    multiply(projection, modelView, mvp);
    const int slots = windowColumns * windowRows;
    float lastColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int s = 0; s < slots; ++s) {
        const float* at = windowPositions + s * 3;
        const float* colour = windowColours + s * 4;
        // Outline strength is 0.8 at the player, 0.4 at a distance of 512 and 0 at 1024; beyond
        // that only the fill is drawn.
        const float a = 0.8f - planarDistance(at, px, py) / 1280.0f;
        const float fill[4] = {colour[0] * 0.5f, colour[1] * 0.4f, colour[2] * 0.4f, 1.0f};
        const float outline[4] = {colour[0], colour[1], colour[2], a * colour[3]};
        // Set before the visibility test, so the colour left in GL comes from the last slot even
        // when that cell is skipped.
        for (int k = 0; k < 4; ++k)
            lastColour[k] = a > 0.0f ? outline[k] : fill[k];
        if (outsideView(mvp, at, cellSize / 2.0f)) continue;
        glPushMatrix();
        glTranslatef(at[0], at[1], at[2]);
        glColor4fv(fill);
        glDrawElements(GL_TRIANGLE_FAN, indexCount, GL_UNSIGNED_SHORT, indices);
        if (a > 0.0f) {
            glColor4fv(outline);
            glDrawElements(GL_LINE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices);
        }
        glPopMatrix();
    }
    // The current colour as if every cell had been drawn.
    glColor4fv(lastColour);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void greyGroundCellAt(float x, float y) {
    Field* field = theGame->field;
    const int cell = field != nullptr ? field->cellIndexAt(x, y) : -1;
    if (cell >= 0) {
        uint8_t* c = field->mapColours + 4 * cell;
        c[0] = 100;
        c[1] = 100;
        c[2] = 100;
        c[3] = 255;
    }
}
