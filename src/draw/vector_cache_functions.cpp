#include "draw/vector_cache_functions.h"

#include "gfx/vector_cache.h"
#include "runtime/arguments.h"
#include "runtime/value.h"

#define CACHE_BUILTIN(name)                                                                                  \
    void name(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args)

namespace {

void AssignInt32(RValue& result, int32_t value) {
    RValue_Release(&result);
    RValue_InitInt32(&result, value);
}

} // namespace

CACHE_BUILTIN(F_VectorSpriteCacheLimit) {
    if (argc < 1) return;
    VectorSpriteCache_SetLimit(Arg_GetInt32(args, 0));
}

CACHE_BUILTIN(F_VectorSpriteCachePruneFraction) {
    if (argc < 1) return;
    // Clamped before narrowing, so no number is out of float's range; NaN stores 0 rather than
    // reaching the per-frame allowance's integer conversion.
    const double fraction = Arg_GetReal(args, 0);
    VectorSpriteCache_SetPruneFraction(fraction > 1.0 ? 1.0f : fraction >= 0.0 ? float(fraction) : 0.0f);
}

CACHE_BUILTIN(F_VectorSpriteCachePruneAge) {
    if (argc < 1) return;
    VectorSpriteCache_SetPruneAge(Arg_GetInt32(args, 0));
}

CACHE_BUILTIN(F_VectorSpriteCacheGetLimit) {
    AssignInt32(result, g_VectorSpriteCache.limit);
}

CACHE_BUILTIN(F_VectorSpriteCacheGetPruneFraction) {
    RValue_AssignFloat(&result, g_VectorSpriteCache.pruneFraction);
}

CACHE_BUILTIN(F_VectorSpriteCacheGetPruneAge) {
    AssignInt32(result, int32_t(uint32_t(uint64_t(g_VectorSpriteCache.pruneAge))));
}

CACHE_BUILTIN(F_VectorSpriteCacheGetUsed) {
    AssignInt32(result, g_VectorSpriteCache.used);
}

CACHE_BUILTIN(F_VectorSpriteCacheGetMaxUsed) {
    AssignInt32(result, g_VectorSpriteCache.maxUsed);
}

CACHE_BUILTIN(F_VectorSpriteCacheGetOldestEntryAge) {
    RValue_AssignInt64(&result, VectorSpriteCache_GetOldestEntryAge());
}
