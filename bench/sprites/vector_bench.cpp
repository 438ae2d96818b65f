// Vector sprites on the null device (the writing of vertices and the cache's buffer draws).
//
// BM_VectorSpriteDraw/<cached>: µs per draw of an SWF sprite of 2,000 triangles (a 40 x 25 grid of
// squares) with anti-aliased edges round its outline, drawn directly (cached 0: cache limit 0) or
// from the render cache (cached 1). Figure: us_per_draw.
//
// BM_VectorCacheHitRate: 1,000 frames of 100 such sprites, each at a scale that drifts slowly
// (1 + 0.4 sin(frame / 150 + sprite)); the share of draws served by a cached buffer. Figures:
// hit_rate, cache_bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/console.h"
#include "datafile/vector_record.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "gfx/vertex_builder.h"

namespace {

constexpr int kColumns = 40, kRows = 25;
constexpr float kCell = 4.0f * 20.0f; // 4 pixels in twips

// One mesh of kColumns x kRows squares (two triangles each) and the outline's edge pairs.
std::vector<uint8_t> GridRecord() {
    datafile::VectorMeshDef m;
    m.fill = 0;
    const auto at = [](int c, int r) { return uint16_t(r * (kColumns + 1) + c); };
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            m.points.insert(m.points.end(), {float(c) * kCell, float(r) * kCell});
            const float ox = c == 0 ? -1.0f : c == kColumns ? 1.0f : 0.0f;
            const float oy = r == 0 ? -1.0f : r == kRows ? 1.0f : 0.0f;
            m.edgeOffsets.insert(m.edgeOffsets.end(), {ox, oy});
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            m.triangles.insert(m.triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r),
                                                   at(c + 1, r + 1), at(c, r + 1)});
    for (int c = 0; c < kColumns; ++c)
        m.edgePairs.insert(m.edgePairs.end(), {at(c, 0), at(c + 1, 0), at(c, kRows), at(c + 1, kRows)});
    for (int r = 0; r < kRows; ++r)
        m.edgePairs.insert(m.edgePairs.end(), {at(0, r), at(0, r + 1), at(kColumns, r), at(kColumns, r + 1)});
    datafile::SwfDef swf;
    datafile::SwfItemDef item;
    item.id = 1;
    item.shape.maxX = kColumns * kCell;
    item.shape.maxY = kRows * kCell;
    datafile::VectorFillDef fill;
    fill.colour = 0xFF3080F0u;
    item.shape.subShapes.push_back({{fill}, {}, {m}});
    swf.items = {item};
    swf.bounds = {0, kColumns * kCell, 0, kRows * kCell};
    swf.frames.push_back({swf.bounds, {datafile::SwfObjectDef{}}});
    return datafile::WriteSwfRecord(swf);
}

bool StartDisplay() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "null", 0);
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) return false;
    GR_D3D_StartFrame();
    return true;
}

CSprite* GridSprite() {
    const std::vector<uint8_t> record = GridRecord();
    CSprite* s = Sprite_Get(Sprite_AddNew(nullptr));
    if (!s->LoadSWF(record.data(), record.size(), 0, 0)) return nullptr;
    s->type = SPRITE_TYPE_SWF;
    return s;
}

void BM_VectorSpriteDraw(benchmark::State& state) {
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    VectorSpriteCache_Reset();
    VectorSpriteCache_SetLimit(state.range(0) ? 33554432 : 0);
    g_SpriteDrawFlags.swfAntiAlias = true;
    CSprite* s = GridSprite();
    constexpr int kPerFlush = 20;
    int64_t frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kPerFlush; ++i)
            s->DrawSWF(0, 0, 0, float(i * 7 % 400), float(i * 13 % 300), 1, 1, 0, 0xFFFFFF, 1);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        VectorSpriteCache_Prune(++frame);
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_draw"] = us / (double(state.iterations()) * kPerFlush);
    Sprite_FreeAll();
    VectorSpriteCache_Reset();
    g_SpriteDrawFlags = SpriteDrawFlags{};
    Display_Shutdown();
}
BENCHMARK(BM_VectorSpriteDraw)->Arg(0)->Arg(1);

void BM_VectorCacheHitRate(benchmark::State& state) {
    if (!StartDisplay()) {
        state.SkipWithError("no display");
        return;
    }
    g_SpriteDrawFlags.swfAntiAlias = true;
    CSprite* s = GridSprite();
    double hits = 0, draws = 0;
    for (auto _ : state) {
        VectorSpriteCache_Reset();
        hits = draws = 0;
        for (int64_t frame = 1; frame <= 1000; ++frame) {
            VectorSpriteCache_Prune(frame);
            for (int i = 0; i < 100; ++i) {
                const float scale = 1.0f + 0.4f * std::sin(float(frame) / 150.0f + float(i));
                const int32_t before = g_VectorSpriteCache.entryCount + int32_t(g_VectorSpriteCache.used);
                s->DrawSWF(0, 0, 0, 100, 100, scale, scale, 0, 0xFFFFFF, 1);
                hits += before == g_VectorSpriteCache.entryCount + int32_t(g_VectorSpriteCache.used) ? 1 : 0;
                draws += 1;
            }
            VertexBuilder_Flush();
            VertexBuilder_EndFrame();
        }
    }
    state.counters["hit_rate"] = draws > 0 ? hits / draws : 0.0;
    state.counters["cache_bytes"] = double(g_VectorSpriteCache.used);
    Sprite_FreeAll();
    VectorSpriteCache_Reset();
    g_SpriteDrawFlags = SpriteDrawFlags{};
    Display_Shutdown();
}
BENCHMARK(BM_VectorCacheHitRate)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
