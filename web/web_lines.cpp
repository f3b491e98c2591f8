// Wide lines for the web build. WebGL draws lines 1 pixel wide only, so the
// build wraps the GL calls below (the linker's --wrap): a line draw with a
// width above 1 is expanded into quads the way GL rasterises a wide aliased
// line, the segment moved by half the width either side along its minor
// axis in window pixels. Thin lines and every other draw pass straight on.
#include <GL/gl.h>

#include <cstdint>

extern "C" {
void __real_glLineWidth(GLfloat width);
void __real_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void __real_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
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
};

float lineWidth = 1.0f;
ArrayState vertexArray, colourArray;
bool colourArrayOn = false;

// Room for the longest strip the game draws, with margin: six vertices (two
// triangles) per segment.
constexpr int kMaxSegments = 512;
float quadVertices[kMaxSegments * 6 * 3];
float quadColours[kMaxSegments * 6 * 4];

const float* floatsAt(const ArrayState& a, int index, int defaultSize) {
    const int size = a.pointer ? a.size : defaultSize;
    const GLsizei stride = a.stride ? a.stride : static_cast<GLsizei>(size * sizeof(float));
    return reinterpret_cast<const float*>(static_cast<const char*>(a.pointer) + index * stride);
}

void multiply(const float m[16], const float v[4], float out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
}

// Window position (pixels) and depth of vertex `index` of the current array.
struct WindowPoint {
    float x, y, z;
};

struct Transform {
    float modelview[16], projection[16];
    GLint viewport[4];

    WindowPoint apply(int index) const {
        const float* p = floatsAt(vertexArray, index, 3);
        float v[4] = {p[0], p[1], vertexArray.size > 2 ? p[2] : 0.0f, 1.0f};
        float eye[4], clip[4];
        multiply(modelview, v, eye);
        multiply(projection, eye, clip);
        const float w = clip[3] != 0.0f ? clip[3] : 1.0f;
        return {viewport[0] + (clip[0] / w + 1.0f) * 0.5f * viewport[2],
                viewport[1] + (clip[1] / w + 1.0f) * 0.5f * viewport[3], clip[2] / w};
    }
};

bool isLineMode(GLenum mode) {
    return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP;
}

// Draws the segments between the listed vertices as quads of the current
// width. `vertexAt(i)` gives the array index of the i-th listed vertex.
template <typename VertexAt> void drawWideLines(GLenum mode, int count, VertexAt vertexAt) {
    Transform t;
    glGetFloatv(GL_MODELVIEW_MATRIX, t.modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, t.projection);
    glGetIntegerv(GL_VIEWPORT, t.viewport);

    const int segmentCount = mode == GL_LINES       ? count / 2
                             : mode == GL_LINE_LOOP ? count
                                                    : count - 1;
    const float half = lineWidth * 0.5f;
    int quads = 0;
    for (int s = 0; s < segmentCount && quads < kMaxSegments; ++s) {
        const int i0 = mode == GL_LINES ? 2 * s : s;
        const int i1 = mode == GL_LINES ? 2 * s + 1 : (s + 1) % count;
        const int a = vertexAt(i0), b = vertexAt(i1);
        const WindowPoint p = t.apply(a), q = t.apply(b);
        const float dx = q.x - p.x, dy = q.y - p.y;
        // A mostly horizontal segment widens vertically, and the other way.
        const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        const float ox = xMajor ? 0.0f : half, oy = xMajor ? half : 0.0f;
        const WindowPoint corners[6] = {{p.x - ox, p.y - oy, p.z}, {q.x - ox, q.y - oy, q.z},
                                        {q.x + ox, q.y + oy, q.z}, {p.x - ox, p.y - oy, p.z},
                                        {q.x + ox, q.y + oy, q.z}, {p.x + ox, p.y + oy, p.z}};
        const int ends[6] = {a, b, b, a, b, a};
        for (int k = 0; k < 6; ++k) {
            float* out = quadVertices + (quads * 6 + k) * 3;
            // Back to normalised device coordinates of the whole viewport.
            out[0] = (corners[k].x - t.viewport[0]) / t.viewport[2] * 2.0f - 1.0f;
            out[1] = (corners[k].y - t.viewport[1]) / t.viewport[3] * 2.0f - 1.0f;
            out[2] = corners[k].z;
            if (colourArrayOn) {
                const float* c = floatsAt(colourArray, ends[k], 4);
                float* to = quadColours + (quads * 6 + k) * 4;
                for (int j = 0; j < 4; ++j)
                    to[j] = j < colourArray.size ? c[j] : 1.0f;
            }
        }
        ++quads;
    }
    if (quads == 0) return;

    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    __real_glVertexPointer(3, GL_FLOAT, 0, quadVertices);
    if (colourArrayOn) __real_glColorPointer(4, GL_FLOAT, 0, quadColours);
    __real_glDrawArrays(GL_TRIANGLES, 0, quads * 6);
    __real_glVertexPointer(vertexArray.size, vertexArray.type, vertexArray.stride,
                           vertexArray.pointer);
    if (colourArrayOn)
        __real_glColorPointer(colourArray.size, colourArray.type, colourArray.stride,
                              colourArray.pointer);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

bool emulated(GLenum mode) {
    return lineWidth > 1.0f && isLineMode(mode) && vertexArray.pointer &&
           vertexArray.type == GL_FLOAT && (!colourArrayOn || colourArray.type == GL_FLOAT);
}

} // namespace

extern "C" {

void __wrap_glLineWidth(GLfloat width) {
    lineWidth = width;
    __real_glLineWidth(width > 1.0f ? 1.0f : width);
}

void __wrap_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    vertexArray = {size, type, stride, pointer};
    __real_glVertexPointer(size, type, stride, pointer);
}

void __wrap_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    colourArray = {size, type, stride, pointer};
    __real_glColorPointer(size, type, stride, pointer);
}

void __wrap_glEnableClientState(GLenum array) {
    if (array == GL_COLOR_ARRAY) colourArrayOn = true;
    __real_glEnableClientState(array);
}

void __wrap_glDisableClientState(GLenum array) {
    if (array == GL_COLOR_ARRAY) colourArrayOn = false;
    __real_glDisableClientState(array);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!emulated(mode)) return __real_glDrawArrays(mode, first, count);
    drawWideLines(mode, count, [first](int i) { return first + i; });
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    if (!emulated(mode) || (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT))
        return __real_glDrawElements(mode, count, type, indices);
    if (type == GL_UNSIGNED_SHORT) {
        const auto* list = static_cast<const uint16_t*>(indices);
        drawWideLines(mode, count, [list](int i) { return static_cast<int>(list[i]); });
    } else {
        const auto* list = static_cast<const uint32_t*>(indices);
        drawWideLines(mode, count, [list](int i) { return static_cast<int>(list[i]); });
    }
}

} // extern "C"
