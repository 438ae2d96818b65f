#include "base/random.h"

#include <cstring>

namespace {
// The start state is what seeding with 0 makes, so every run draws the same sequence until a
// script seeds the generator. masked: the congruential step keeps its low 31 bits instead of
// shifting them away.
constexpr RandomState SeededState(uint32_t seed, bool masked = false) {
    RandomState state{};
    uint32_t x = seed;
    for (uint32_t& word : state.words) {
        x = x * 214013u + 2531011u;
        x = masked ? x & 0x7FFFFFFFu : x >> 16;
        word = x;
    }
    state.index = 0;
    state.seed = seed;
    return state;
}
} // namespace

constinit RandomState g_RandomState = SeededState(0);

uint32_t WELL512_Next() {
    uint32_t* w = g_RandomState.words;
    uint32_t i = g_RandomState.index;
    uint32_t v0 = w[i];
    uint32_t vm1 = w[(i + 13) & 15];
    uint32_t vm2 = w[(i + 9) & 15];
    uint32_t z0 = w[(i + 15) & 15];
    uint32_t z1 = v0 ^ (v0 << 16) ^ vm1 ^ (vm1 << 15);
    uint32_t z2 = vm2 ^ (vm2 >> 11);
    uint32_t newV1 = z1 ^ z2;
    w[i] = newV1;
    uint32_t newV0 = z0 ^ (z0 << 2) ^ z1 ^ (z1 << 18) ^ (z2 << 28) ^ newV1 ^ ((newV1 << 5) & 0xDA442D24u);
    i = (i + 15) & 15;
    w[i] = newV0;
    g_RandomState.index = i;
    return newV0;
}

int64_t Random_Int(int64_t n) {
    // |n| in unsigned arithmetic, so the most negative n has a magnitude too.
    uint64_t range = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    uint32_t draw = WELL512_Next();
    if (range == 0) return 0; // no range to draw from
    return static_cast<int64_t>(draw % range);
}

double Random_Real(double x) {
    double r = WELL512_Next() * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

uint32_t Random_SetSeed(uint32_t seed) {
    g_RandomState = SeededState(seed);
    return seed;
}

uint32_t Random_SetSeedMasked(uint32_t seed) {
    g_RandomState = SeededState(seed, true);
    return seed;
}

// The snapshot's layout is the state's, field for field.
static_assert(sizeof(RandomStateSnapshot) == sizeof(RandomState));

void RandomState_Save(RandomStateSnapshot* snapshot) {
    memcpy(snapshot->words, g_RandomState.words, sizeof snapshot->words);
    snapshot->index = g_RandomState.index;
    snapshot->seed = g_RandomState.seed;
}

void RandomState_Restore(const RandomStateSnapshot* snapshot) {
    memcpy(g_RandomState.words, snapshot->words, sizeof g_RandomState.words);
    g_RandomState.index = snapshot->index & 15; // a damaged index never reads outside the words
    g_RandomState.seed = snapshot->seed;
}
