// Decoding a 2048 x 2048 texture page: PNG, JPEG and the engine's QIOF, in megapixels a second
// (decode_png_mpix_s, decode_jpeg_mpix_s, decode_qiof_mpix_s). The page is a smooth gradient with
// fine noise and flat regions, roughly what a packed sprite page holds.
#include <benchmark/benchmark.h>

#include "base/memory_manager.h"
#include "datafile/qiof_encoder.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image/qiof.h"
#include "gfx/image_fixtures.h"

namespace {

constexpr int kSide = 2048;
constexpr double kMegapixels = kSide * double(kSide) / 1e6;

const fixtures::Bytes& Page() {
    static const fixtures::Bytes page = [] {
        fixtures::Bytes texels(size_t(kSide) * kSide * 4);
        uint32_t noise = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                uint8_t* t = &texels[(size_t(y) * kSide + x) * 4];
                noise = noise * 1664525u + 1013904223u;
                const bool flat = ((x / 256) + (y / 256)) % 3 == 0; // empty space between sprites
                t[0] = flat ? 0 : static_cast<uint8_t>(x / 8 + (noise >> 29));
                t[1] = flat ? 0 : static_cast<uint8_t>(y / 8 + (noise >> 30));
                t[2] = flat ? 0 : static_cast<uint8_t>((x + y) / 16);
                t[3] = flat ? 0 : 255;
            }
        }
        return texels;
    }();
    return page;
}

template <typename Decode>
void Run(benchmark::State& state, const fixtures::Bytes& encoded, const char* counter, Decode decode) {
    MemoryManager_Init();
    for (auto _ : state) {
        int32_t w = 0, h = 0;
        uint32_t* pixels = decode(encoded, &w, &h);
        if (!pixels || w != kSide || h != kSide) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        TextureBuffer_Free(pixels);
    }
    state.counters[counter] = benchmark::Counter(kMegapixels * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    state.counters["encoded_mb"] = static_cast<double>(encoded.size()) / 1e6;
}

void BM_DecodePng(benchmark::State& state) {
    static const fixtures::Bytes png = fixtures::EncodePngRgba(kSide, kSide, Page());
    Run(state, png, "decode_png_mpix_s", [](const fixtures::Bytes& b, int32_t* w, int32_t* h) {
        return PNG_Decode(b.data(), b.size(), false, w, h);
    });
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    static const fixtures::Bytes jpeg = [] {
        fixtures::Bytes rgb;
        rgb.reserve(size_t(kSide) * kSide * 3);
        const fixtures::Bytes& page = Page();
        for (size_t i = 0; i < page.size(); i += 4)
            rgb.insert(rgb.end(), {page[i], page[i + 1], page[i + 2]});
        return fixtures::EncodeJpeg(kSide, kSide, 3, rgb, 90);
    }();
    Run(state, jpeg, "decode_jpeg_mpix_s", [](const fixtures::Bytes& b, int32_t* w, int32_t* h) {
        return JPEG_Decode(b.data(), b.size(), w, h);
    });
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeQiof(benchmark::State& state) {
    static const fixtures::Bytes qiof = datafile::EncodeQIOF(Page().data(), kSide, kSide);
    Run(state, qiof, "decode_qiof_mpix_s", [](const fixtures::Bytes& b, int32_t* w, int32_t* h) {
        return QIOF_Decode(b.data(), b.size(), w, h);
    });
}
BENCHMARK(BM_DecodeQiof)->Unit(benchmark::kMillisecond);

} // namespace
