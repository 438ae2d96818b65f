// FreeType glyphs of DejaVu Sans at 24 pixels (18 points at 96 dpi) in a font's glyph cache.
//
// glyph_first_render_us: microseconds per glyph to render 500 distinct glyphs into the cache (the
// cache emptied between runs); glyph_cached_lookup_ns: nanoseconds per lookup of a glyph already
// in the cache (binary search and the cell's frame stamp).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/font/font.h"
#include "gfx/font/font_table.h"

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

} // namespace
