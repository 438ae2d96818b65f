// Throughput of the runner's hash functions over blocks of a few sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/crc32.h"
#include "base/murmur_hash.h"

namespace {

std::vector<uint8_t> Block(int64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

void BM_Crc32(benchmark::State& state) {
    std::vector<uint8_t> bytes = Block(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(bytes.data(), static_cast<int32_t>(bytes.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_MurmurHash3(benchmark::State& state) {
    std::vector<uint8_t> bytes = Block(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash3(bytes.data(), static_cast<int32_t>(bytes.size()), 0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MurmurHash3)->Arg(64)->Arg(4096)->Arg(1 << 20);

} // namespace
