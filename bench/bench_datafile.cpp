// Loading a 100 MB data file of 200 PNG texture pages, 100,000 texture-page entries and 10,000
// sprites (4 frames each, on those entries, with one collision mask): the whole load
// (RunnerLoadGame, the header pass and the chunk dispatch, which makes every page from its image's
// header and decodes nothing, and every sprite from its entry) against a read() of the same bytes
// into a fresh buffer.
// Figures: load_ms, read_ms and load_over_read (goal: 1.2 or less).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "bench_game.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/runner_hooks.h"

namespace {

constexpr int kPages = 200;
constexpr uint32_t kPageSide = 360; // 360 x 360 RGBA texels stored: about 0.5 MB a page
constexpr int kEntries = 100000;
constexpr int kSprites = 10000;

void BigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

void PngChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data) {
    BigEndian32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), tag, tag + 4);
    out.insert(out.end(), data.begin(), data.end());
    BigEndian32(out, Crc32(&out[start], out.size() - start));
}

// A valid RGBA PNG of side x side texels whose data is stored deflate blocks (no compression), so
// a page's bytes are about its texels' size, as the pages of a large game are.
std::vector<uint8_t> StoredPng(uint32_t side, uint8_t seed) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(side) * (side * 4 + 1));
    for (uint32_t y = 0; y < side; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < side * 4; ++x) raw.push_back(uint8_t(x * 7 + y * 13 + seed));
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const uint16_t len = uint16_t(n), nlen = uint16_t(~len);
        z.insert(z.end(), {uint8_t(at + n == raw.size()), uint8_t(len), uint8_t(len >> 8), uint8_t(nlen),
                           uint8_t(nlen >> 8)});
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    BigEndian32(z, b << 16 | a);
    std::vector<uint8_t> ihdr;
    BigEndian32(ihdr, side);
    BigEndian32(ihdr, side);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(png, "IHDR", ihdr);
    PngChunk(png, "IDAT", z);
    PngChunk(png, "IEND", {});
    return png;
}

// The file, written once to a temporary folder.
const std::string& DataFilePath() {
    static const std::string path = [] {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions({"txl_Script_scr_a"});
        w.AddScript("scr_a");
        for (int p = 0; p < kPages; ++p) {
            datafile::TextureDef page;
            page.width = page.height = kPageSide;
            page.data = StoredPng(kPageSide, uint8_t(p));
            w.AddTexture(std::move(page));
        }
        for (int e = 0; e < kEntries; ++e) {
            const int16_t x = int16_t(e % 32 * 10), y = int16_t(e / 32 % 32 * 10);
            w.AddPageEntry({x, y, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(e % kPages)});
        }
        for (int i = 0; i < kSprites; ++i) {
            datafile::SpriteDef& s = w.AddSprite("spr_" + std::to_string(i));
            s.width = s.height = 10;
            s.bboxRight = s.bboxBottom = 9;
            s.xOrigin = s.yOrigin = 5;
            for (int f = 0; f < 4; ++f) s.frames.push_back((i * 4 + f) % kEntries);
            s.masks = {std::vector<uint8_t>(10 * 2, 0xFF)};
        }
        return WriteTempDataFile(w.Build());
    }();
    return path;
}

// read() of the whole file into a fresh memory-manager block, as the loader's image is allocated.
int64_t PlainRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    auto* bytes = static_cast<uint8_t*>(MemMgr_AllocNoClear(uint64_t(size) + 128));
    for (off_t done = 0; done < size;) {
        const ssize_t n = read(fd, bytes + done, size_t(size - done));
        if (n <= 0) break;
        done += n;
    }
    benchmark::DoNotOptimize(bytes[size / 2]);
    close(fd);
    MemMgr_Free(bytes);
    return size;
}

void BM_LoadOverRead(benchmark::State& state) {
    Runner_RegisterHooks();
    Timing_Init();
    const std::string& path = DataFilePath();
    QuietConsoles();
    int64_t loadMicros = 0, readMicros = 0, bytes = 0;
    for (auto _ : state) {
        int64_t start = Timing_Time();
        const bool ok = RunnerLoadGame(path.c_str()) &&
                        Runner_HeaderPass(Game_FileImage(), Game_FileSize()) && LoadGameData();
        loadMicros += Timing_Time() - start;
        if (!ok) state.SkipWithError("the data file did not load");
        // The image goes before the plain read, so both start from the same memory state.
        Game_FreeFileImage();
        start = Timing_Time();
        bytes += PlainRead(path);
        readMicros += Timing_Time() - start;
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = double(loadMicros) / n / 1000.0;
    state.counters["read_ms"] = double(readMicros) / n / 1000.0;
    state.counters["load_over_read"] = readMicros > 0 ? double(loadMicros) / double(readMicros) : 0.0;
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LoadOverRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
