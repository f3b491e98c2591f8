// Client-array drawing for the web build. The browser's GL emulation uploads
// a draw's vertices from the start of each array for `count` vertices, keeps
// that copy for later draws until a pointer changes, and copies only `count`
// vertices for an indexed draw whatever its indices. The game draws
// sub-ranges of packed arrays (glDrawArrays with a non-zero first), indexed
// subsets of pools and arrays it rewrites in place, so every draw passes
// here (the linker's --wrap on the calls below) and reaches the emulation as
// a draw of `count` vertices from index 0 of freshly set pointers:
//  - glDrawArrays(mode, first, count) moves every enabled array to `first`;
//  - glDrawElements gathers the listed vertices into arrays of their own.
// WebGL also draws lines 1 pixel wide only: a line draw with a width above 1
// becomes quads the way GL rasterises a wide aliased line, the segment moved
// by half the width either side along its minor axis in window pixels. Point
// sizes are rounded to whole pixels and each point moved to where an aliased
// point's square goes, as the desktop's rasteriser draws them. The game never
// binds a vertex buffer: every draw reads client arrays.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" {
void __real_glLineWidth(GLfloat width);
void __real_glPointSize(GLfloat size);
void __real_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void __real_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void __real_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void __real_glEnableClientState(GLenum array);
void __real_glDisableClientState(GLenum array);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
}

namespace {

struct ArrayState {
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    bool on = false;

    int typeBytes() const {
        switch (type) {
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            return 1;
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
            return 2;
        default:
            return 4;
        }
    }
    int elementBytes() const { return size * typeBytes(); }
    int strideBytes() const { return stride ? stride : elementBytes(); }
    const char* at(int index) const {
        return static_cast<const char*>(pointer) + static_cast<ptrdiff_t>(index) * strideBytes();
    }
};

enum { kVertex, kColour, kTexCoord, kArrayCount };
ArrayState arrays[kArrayCount];
const GLenum kClientState[kArrayCount] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};

int arrayOf(GLenum clientState) {
    for (int i = 0; i < kArrayCount; ++i)
        if (kClientState[i] == clientState) return i;
    return -1;
}

void setRealPointer(int which, const ArrayState& a, const void* pointer) {
    switch (which) {
    case kVertex:
        return __real_glVertexPointer(a.size, a.type, a.stride, pointer);
    case kColour:
        return __real_glColorPointer(a.size, a.type, a.stride, pointer);
    default:
        return __real_glTexCoordPointer(a.size, a.type, a.stride, pointer);
    }
}

// The emulation's draw of `count` vertices of `from` (every enabled array,
// from its index 0): the pointers are set again for every draw, so that
// neither an earlier draw's copy nor an offset survives into this one.
void submit(GLenum mode, int count, const ArrayState (&from)[kArrayCount]) {
    for (int i = 0; i < kArrayCount; ++i)
        if (from[i].on) setRealPointer(i, from[i], from[i].pointer);
    __real_glDrawArrays(mode, 0, count);
}

// Vertices made here in normalised device coordinates, three floats each,
// and their colours.
constexpr int kMaxDeviceVertices = 4096;
float deviceVertices[kMaxDeviceVertices * 3];
float deviceColours[kMaxDeviceVertices * 4];

float lineWidth = 1.0f; // as the game set it

// Six vertices (two triangles) per segment of a wide line.
constexpr int kMaxSegments = kMaxDeviceVertices / 6;

void multiply(const float m[16], const float v[4], float out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// Window position (pixels) and depth of vertex `index` of an array.
struct WindowPoint {
    float x, y, z;
};

struct Transform {
    float modelview[16], projection[16];
    GLint viewport[4];

    WindowPoint apply(const ArrayState& vertices, int index) const {
        const float* p = reinterpret_cast<const float*>(vertices.at(index));
        float v[4] = {p[0], p[1], vertices.size > 2 ? p[2] : 0.0f, 1.0f};
        float eye[4], clip[4];
        multiply(modelview, v, eye);
        multiply(projection, eye, clip);
        const float w = clip[3] != 0.0f ? clip[3] : 1.0f;
        return {viewport[0] + (clip[0] / w + 1.0f) * 0.5f * viewport[2],
                viewport[1] + (clip[1] / w + 1.0f) * 0.5f * viewport[3], clip[2] / w};
    }
};

float toDevice(float window, GLint origin, GLint size) {
    return (window - origin) / size * 2.0f - 1.0f;
}

// Draws `count` of deviceVertices (and deviceColours) with the matrices set
// aside for the draw.
void submitInDeviceCoordinates(GLenum mode, int count, bool withColours) {
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    ArrayState device[kArrayCount];
    device[kVertex] = {3, GL_FLOAT, 0, deviceVertices, true};
    if (withColours) device[kColour] = {4, GL_FLOAT, 0, deviceColours, true};
    submit(mode, count, device);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

void copyColour(const ArrayState& colours, int index, float* to) {
    const float* c = reinterpret_cast<const float*>(colours.at(index));
    for (int j = 0; j < 4; ++j)
        to[j] = j < colours.size ? c[j] : 1.0f;
}

// ---- points ----

float pointPixels = 1.0f; // the rounded size

bool snappedPoints(GLenum mode, const ArrayState (&from)[kArrayCount]) {
    return mode == GL_POINTS && from[kVertex].on && from[kVertex].pointer &&
           from[kVertex].type == GL_FLOAT && !from[kTexCoord].on &&
           (!from[kColour].on || from[kColour].type == GL_FLOAT);
}

// An aliased point's square of n pixels is centred on the pixel corner
// nearest its position when n is even, on the centre of the pixel holding
// it when n is odd. A point sprite is centred on the position itself, and a
// position on a pixel's edge (the dot text's) then lands a pixel aside; so
// each point is moved to where the square's centre belongs.
void drawSnappedPoints(int first, int count, const ArrayState (&from)[kArrayCount]) {
    Transform t;
    glGetFloatv(GL_MODELVIEW_MATRIX, t.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, t.projection);
    glGetIntegerv(GL_VIEWPORT, t.viewport);
    const bool even = static_cast<int>(pointPixels) % 2 == 0;
    for (int start = 0; start < count; start += kMaxDeviceVertices) {
        const int n = count - start < kMaxDeviceVertices ? count - start : kMaxDeviceVertices;
        for (int i = 0; i < n; ++i) {
            const WindowPoint p = t.apply(from[kVertex], first + start + i);
            const float x = even ? std::floor(p.x + 0.5f) : std::floor(p.x) + 0.5f;
            const float y = even ? std::floor(p.y + 0.5f) : std::floor(p.y) + 0.5f;
            float* out = deviceVertices + i * 3;
            out[0] = toDevice(x, t.viewport[0], t.viewport[2]);
            out[1] = toDevice(y, t.viewport[1], t.viewport[3]);
            out[2] = p.z;
            if (from[kColour].on)
                copyColour(from[kColour], first + start + i, deviceColours + i * 4);
        }
        submitInDeviceCoordinates(GL_POINTS, n, from[kColour].on);
    }
}

// ---- wide lines ----

bool isLineMode(GLenum mode) {
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP;
}

bool wideLines(GLenum mode, const ArrayState (&from)[kArrayCount]) {
    return lineWidth > 1.0f && isLineMode(mode) && from[kVertex].on && from[kVertex].pointer &&
           from[kVertex].type == GL_FLOAT && !from[kTexCoord].on &&
           (!from[kColour].on || from[kColour].type == GL_FLOAT);
}

// Draws the segments between vertices first .. first + count - 1 of `from`
// as quads of the current width.
void drawWideLines(GLenum mode, int first, int count, const ArrayState (&from)[kArrayCount]) {
    Transform t;
    glGetFloatv(GL_MODELVIEW_MATRIX, t.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, t.projection);
    glGetIntegerv(GL_VIEWPORT, t.viewport);

    const ArrayState& vertices = from[kVertex];
    const ArrayState& colours = from[kColour];
    const int segmentCount = mode == GL_LINES       ? count / 2
                             : mode == GL_LINE_LOOP ? count
                                                    : count - 1;
    const float half = lineWidth * 0.5f;
    int quads = 0;
    for (int s = 0; s < segmentCount && quads < kMaxSegments; ++s) {
        const int i0 = mode == GL_LINES ? 2 * s : s;
        const int i1 = mode == GL_LINES ? 2 * s + 1 : (s + 1) % count;
        const int a = first + i0, b = first + i1;
        const WindowPoint p = t.apply(vertices, a), q = t.apply(vertices, b);
        const float dx = q.x - p.x, dy = q.y - p.y;
        // A mostly horizontal segment widens vertically, and the other way.
        const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        const float ox = xMajor ? 0.0f : half, oy = xMajor ? half : 0.0f;
        const WindowPoint corners[6] = {{p.x - ox, p.y - oy, p.z}, {q.x - ox, q.y - oy, q.z},
                                        {q.x + ox, q.y + oy, q.z}, {p.x - ox, p.y - oy, p.z},
                                        {q.x + ox, q.y + oy, q.z}, {p.x + ox, p.y + oy, p.z}};
        const int ends[6] = {a, b, b, a, b, a};
        for (int k = 0; k < 6; ++k) {
            float* out = deviceVertices + (quads * 6 + k) * 3;
            out[0] = toDevice(corners[k].x, t.viewport[0], t.viewport[2]);
            out[1] = toDevice(corners[k].y, t.viewport[1], t.viewport[3]);
            out[2] = corners[k].z;
            if (colours.on) copyColour(colours, ends[k], deviceColours + (quads * 6 + k) * 4);
        }
        ++quads;
    }
    if (quads == 0) return;
    submitInDeviceCoordinates(GL_TRIANGLES, quads * 6, colours.on);
}

// ---- every draw ----

// Vertices first .. first + count - 1 of `from`.
void drawRange(GLenum mode, int first, int count, const ArrayState (&from)[kArrayCount]) {
    if (count <= 0) return;
    if (wideLines(mode, from)) return drawWideLines(mode, first, count, from);
    if (snappedPoints(mode, from)) return drawSnappedPoints(first, count, from);
    ArrayState moved[kArrayCount];
    for (int i = 0; i < kArrayCount; ++i) {
        moved[i] = from[i];
        if (from[i].on) moved[i].pointer = from[i].at(first);
    }
    submit(mode, count, moved);
}

// The vertices an indexed draw lists, copied in order: the particle pool's
// 2048 slots at most, 16 bytes per vertex and array.
constexpr int kMaxGathered = 4096;
constexpr int kMaxElementBytes = 16;
alignas(16) char gathered[kArrayCount][kMaxGathered * kMaxElementBytes];

template <typename Index> void drawIndexed(GLenum mode, int count, const Index* indices) {
    // Lists longer than the room are drawn in pieces where the mode allows.
    const int unit = mode == GL_POINTS ? 1 : mode == GL_LINES ? 2 : mode == GL_TRIANGLES ? 3 : 0;
    const int room = unit ? kMaxGathered / unit * unit : kMaxGathered;
    if (count > room && !unit) return; // never drawn by the game: nothing sensible to do
    for (int start = 0; start < count; start += room) {
        const int n = count - start < room ? count - start : room;
        ArrayState packed[kArrayCount];
        for (int a = 0; a < kArrayCount; ++a) {
            packed[a] = arrays[a];
            if (!arrays[a].on) continue;
            const int bytes = arrays[a].elementBytes();
            if (bytes > kMaxElementBytes) return;
            for (int i = 0; i < n; ++i)
                std::memcpy(gathered[a] + i * bytes, arrays[a].at(indices[start + i]), bytes);
            packed[a].stride = 0;
            packed[a].pointer = gathered[a];
        }
        drawRange(mode, 0, n, packed);
    }
}

} // namespace

extern "C" {

void __wrap_glLineWidth(GLfloat width) {
    lineWidth = width;
    __real_glLineWidth(width > 1.0f ? 1.0f : width);
}

// An aliased point of size s covers a square of round(s) pixels (at least 1).
void __wrap_glPointSize(GLfloat size) {
    const float pixels = std::floor(size + 0.5f);
    pointPixels = pixels < 1.0f ? 1.0f : pixels;
    __real_glPointSize(pointPixels);
}

void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    arrays[kVertex] = {size, type, stride, pointer, arrays[kVertex].on};
    __real_glVertexPointer(size, type, stride, pointer);
}

void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    arrays[kColour] = {size, type, stride, pointer, arrays[kColour].on};
    __real_glColorPointer(size, type, stride, pointer);
}

void __wrap_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    arrays[kTexCoord] = {size, type, stride, pointer, arrays[kTexCoord].on};
    __real_glTexCoordPointer(size, type, stride, pointer);
}

void __wrap_glEnableClientState(GLenum array) {
    if (const int i = arrayOf(array); i >= 0) arrays[i].on = true;
    __real_glEnableClientState(array);
}

void __wrap_glDisableClientState(GLenum array) {
    if (const int i = arrayOf(array); i >= 0) arrays[i].on = false;
    __real_glDisableClientState(array);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!arrays[kVertex].on) return __real_glDrawArrays(mode, first, count);
    drawRange(mode, first, count, arrays);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (!arrays[kVertex].on ||
        (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT && type != GL_UNSIGNED_BYTE))
        return __real_glDrawElements(mode, count, type, indices);
    if (type == GL_UNSIGNED_SHORT)
        drawIndexed(mode, count, static_cast<const uint16_t*>(indices));
    else if (type == GL_UNSIGNED_INT)
        drawIndexed(mode, count, static_cast<const uint32_t*>(indices));
    else
        drawIndexed(mode, count, static_cast<const uint8_t*>(indices));
}

} // extern "C"
