// The ground field: building it (what every new game pays) and the per-frame
// window update and drawing on the headless OpenGL context.
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <string>

#include "platform/gl/headless_gl.h"
#include "world/field.h"

namespace {

// The coastline search (2693 walks of 299 steps) and the 30000-cell colour map.
void BM_FieldConstruction(benchmark::State& state) {
    for (auto _ : state) {
        Field field;
        benchmark::DoNotOptimize(field.mapColours[0]);
    }
}
BENCHMARK(BM_FieldConstruction)->Unit(benchmark::kMillisecond);

// The 169-slot re-selection the game update runs every frame.
void BM_FieldUpdateWindow(benchmark::State& state) {
    Field field;
    float y = -2500.0f;
    for (auto _ : state) {
        field.updateWindow(120.0f, y, 0.0f);
        y += 7.0f; // a cruising player's progress per frame
        if (y > 40000.0f) y = -40000.0f;
        benchmark::DoNotOptimize(field.windowColours[0]);
    }
}
BENCHMARK(BM_FieldUpdateWindow);

// updateWindow + draw through the game's near view, finished on the GPU side
// (llvmpipe here) so that the rasterising counts.
void BM_FieldFrame(benchmark::State& state) {
    std::string why;
    if (sharedHeadlessGl(&why) == nullptr) {
        state.SkipWithError(why.c_str());
        return;
    }
    Field field;
    const float zoom = 0.6f;
    glViewport(0, 0, 640, 480);
    glEnable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(zoom / 640.0f, zoom / 480.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    float y = -300.0f;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0.0f, -y, 0.0f);
        field.updateWindow(0.0f, y, 0.0f);
        field.draw();
        glFinish();
        y += 7.0f;
        if (y > 300.0f) y = -300.0f; // the outlines fade around the origin
    }
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
