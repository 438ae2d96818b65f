// FreeType glyphs of DejaVu Sans at 24 pixels (18 points at 96 dpi) in a font's glyph cache.
//
// glyph_first_render_us: microseconds per glyph to render 500 distinct glyphs into the cache (the
// cache emptied between runs); glyph_cached_lookup_ns: nanoseconds per lookup of a glyph already
// in the cache (binary search and the cell's frame stamp); draw_text_64char_us: microseconds to
// draw one line of 64 cached glyphs with the draw_text path into the vertex batch (flushed every
// 64 lines); string_width_ns_per_char: nanoseconds per character of string_width on that line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/display.h"
#include "gfx/font/font.h"
#include "gfx/font/font_table.h"
#include "gfx/text/text.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr int kGlyphs = 500;

CFontTX* Font() {
    static CFontTX* font = [] {
        MemoryManager_Init();
        static DummyConsole quiet;
        g_pErrorConsole = g_pDebugConsole = g_pStartupConsole = &quiet;
        Font_Init();
        return Font_Get(Font_AddFromFile("DejaVuSans", 18, false, false, 32, 127));
    }();
    return font;
}

// The first kGlyphs characters of the font that have an image.
std::vector<int32_t> Characters(CFontTX* font) {
    std::vector<int32_t> out;
    for (const FontGlyph* g : font->glyphs) {
        if (g->w > 0 && g->h > 0 && g->character > 32) out.push_back(g->character);
        if (out.size() == kGlyphs) break;
    }
    return out;
}

void BM_GlyphFirstRender(benchmark::State& state) {
    CFontTX* font = Font();
    if (!font) return state.SkipWithError("DejaVuSans is not installed (fonts-dejavu-core)");
    const std::vector<int32_t> chars = Characters(font);
    double seconds = 0;
    int64_t rendered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        font->cache.Rebuild(*font);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t c : chars) benchmark::DoNotOptimize(font->GetGlyph(c, true));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rendered += static_cast<int64_t>(chars.size());
    }
    state.counters["glyph_first_render_us"] = rendered ? seconds * 1e6 / double(rendered) : 0;
}
BENCHMARK(BM_GlyphFirstRender)->Unit(benchmark::kMillisecond);

void BM_GlyphCachedLookup(benchmark::State& state) {
    CFontTX* font = Font();
    if (!font) return state.SkipWithError("DejaVuSans is not installed (fonts-dejavu-core)");
    const std::vector<int32_t> chars = Characters(font);
    for (int32_t c : chars) font->GetGlyph(c, true);
    double seconds = 0;
    int64_t lookups = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t c : chars) benchmark::DoNotOptimize(font->GetGlyph(c, true));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lookups += static_cast<int64_t>(chars.size());
    }
    state.counters["glyph_cached_lookup_ns"] = lookups ? seconds * 1e9 / double(lookups) : 0;
}
BENCHMARK(BM_GlyphCachedLookup);

const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 times!!!";
static_assert(sizeof kLine == 65, "64 characters");

void BM_DrawText64(benchmark::State& state) {
    CFontTX* font = Font();
    if (!font) return state.SkipWithError("DejaVuSans is not installed (fonts-dejavu-core)");
    if (!GR_D3D_Init(nullptr, 640, 480, 0)) return state.SkipWithError("no display");
    GR_D3D_StartFrame();
    Font_SetCurrent(Font_Find("__newfont0"));
    Text_Draw(0, 0, kLine, -1, -1); // every glyph cached before timing
    VertexBuilder_Flush();
    double seconds = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 64; ++i) Text_Draw(0, float(i % 24) * 20, kLine, -1, -1);
        VertexBuilder_Flush();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lines += 64;
        VertexBuilder_EndFrame();
    }
    state.SetLabel(GR_D3D_Device->BackendName());
    state.counters["draw_text_64char_us"] = lines ? seconds * 1e6 / double(lines) : 0;
    Display_Shutdown();
}
BENCHMARK(BM_DrawText64)->Unit(benchmark::kMillisecond);

void BM_StringWidth(benchmark::State& state) {
    CFontTX* font = Font();
    if (!font) return state.SkipWithError("DejaVuSans is not installed (fonts-dejavu-core)");
    Font_SetCurrent(Font_Find("__newfont0"));
    double seconds = 0;
    int64_t chars = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Text_GetWidth(kLine, -1, 0));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        chars += 64;
    }
    state.counters["string_width_ns_per_char"] = chars ? seconds * 1e9 / double(chars) : 0;
}
BENCHMARK(BM_StringWidth);

} // namespace
