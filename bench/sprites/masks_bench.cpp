// Precise collision tests and nine-slice draws.
//
// BM_PreciseCollision/<angle>/<compat>: ns per instance-against-instance test of two 64 x 64 disc
// sprites whose centres lie 40 pixels apart on each axis (the discs overlap near the corner of the
// boxes' overlap), the first turned by <angle> degrees, through the pixel-centre test (compat 0) or
// the whole-pixel one (compat 1). Figure: ns_per_test.
//
// BM_NineSliceDraw/<tiled>: µs per draw of a 64 x 64 sprite with borders of 16 stretched to
// 200 x 150 on the null device (the writing of vertices into the batch): all regions stretched
// (tiled 0, the direct path) or the centre repeated (tiled 1, the cached mesh). Figure:
// us_per_draw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/console.h"
#include "gfx/bitmap32.h"
#include "gfx/display.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"

namespace {

constexpr int kSize = 64;

CSprite* Disc() {
    CSprite* s = Sprite_Get(Sprite_AddNew(nullptr));
    s->width = s->height = kSize;
    s->xOrigin = s->yOrigin = kSize / 2;
    auto* bitmap = new CBitmap32(kSize, kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
            bitmap->Pixels()[y * kSize + x] = dx * dx + dy * dy <= 31.5f * 31.5f ? 0xFFFFFFFFu : 0u;
        }
    s->bitmaps.push_back(bitmap);
    s->frameCount = 1;
    s->ComputeBoundingBox();
    s->BuildPreciseMasks();
    return s;
}

// The room box of a sprite at (x, y) turned by angle degrees.
SpriteBox BoxAt(const CSprite& s, float x, float y, float angle) {
    const float a = angle * 3.1415927f / 180.0f;
    const float half = kSize / 2.0f * (std::fabs(std::cos(a)) + std::fabs(std::sin(a)));
    return {x - half, y - half, x + half, y + half};
}

void BM_PreciseCollision(benchmark::State& state) {
    const float angle = float(state.range(0));
    const bool compat = state.range(1) != 0;
    CSprite* a = Disc();
    CSprite* b = Disc();
    const SpriteBox boxA = BoxAt(*a, 100, 100, angle), boxB = BoxAt(*b, 140, 140, 0);
    auto test = compat ? &CSprite::PreciseCollisionCompat : &CSprite::PreciseCollision;
    bool hit = false;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hit = (a->*test)(0, boxA, 100, 100, 1, 1, angle, b, 0, boxB, 140, 140, 1, 1, 0);
        benchmark::DoNotOptimize(hit);
    }
    if (!hit) state.SkipWithError("the discs should overlap");
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_test"] = ns / double(state.iterations());
    Sprite_FreeAll();
}
BENCHMARK(BM_PreciseCollision)->ArgsProduct({{0, 30}, {0, 1}});

void BM_NineSliceDraw(benchmark::State& state) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "null", 0);
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) {
        state.SkipWithError("no display");
        return;
    }
    GR_D3D_StartFrame();
    std::vector<uint32_t> texels(kSize * kSize, 0xFFFFFFFFu);
    const int32_t page = TexturePage_CreateFromPixels(kSize, kSize, texels.data(),
                                                      uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
    TPageEntry entry{0, 0, kSize, kSize, 0, 0, kSize, kSize, kSize, kSize, static_cast<int16_t>(page)};
    CSprite* s = Sprite_Get(Sprite_AddNew(nullptr));
    s->width = s->height = kSize;
    s->frameCount = 1;
    s->frames.push_back(&entry);
    auto* slices = new CNineSliceData;
    slices->left = slices->top = slices->right = slices->bottom = 16;
    slices->enabled = true;
    if (state.range(0)) slices->tileModes[NINESLICE_CENTRE] = NINESLICE_REPEAT;
    s->SetNineSlice(slices);
    constexpr int kPerFlush = 1000;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerFlush; ++i)
            s->DrawStretched(0, float(i % 400), float(i % 300), 200, 150, 0xFFFFFF, 1);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_draw"] = us / (double(state.iterations()) * kPerFlush);
    Sprite_FreeAll();
    TexturePage_Unload(page);
    Display_Shutdown();
}
BENCHMARK(BM_NineSliceDraw)->Arg(0)->Arg(1);

} // namespace
