// The runner's one random generator: WELL512a (Panneton, L'Ecuyer and Matsumoto) over sixteen
// 32-bit words. Every random choice of the runner draws from it, so one seed reproduces every
// draw. Main thread only.
#pragma once

#include <cstdint>

struct RandomState {
    uint32_t words[16];
    uint32_t index; // the current word, 0 to 15
    uint32_t seed;  // the seed last set
};
extern RandomState g_RandomState;

// One WELL512a step; the index moves to index + 15 (mod 16) and the new word there is returned.
uint32_t WELL512_Next();
// A draw in [0, |n|); 0 for n = 0.
int64_t Random_Int(int64_t n);
// A draw in [0, x).
double Random_Real(double x);

// Fills the words in order from x = seed with x = (x * 214013 + 2531011) >> 16 (32-bit unsigned),
// each word the new x; index 0. Returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
// The same with x = (x * 214013 + 2531011) & 0x7FFFFFFF (no shift). Returns the seed.
uint32_t Random_SetSeedMasked(uint32_t seed);

// The whole generator state as a plain record, so rollback can keep it with a saved game state:
// the sixteen words in order, then the index, then the seed.
struct RandomStateSnapshot {
    uint32_t words[16];
    uint32_t index;
    uint32_t seed;
};
void RandomState_Save(RandomStateSnapshot* snapshot);
void RandomState_Restore(const RandomStateSnapshot* snapshot);
