#include "gfx/texture_global_scale.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_TextureGlobalScale{1};
}

int32_t TextureGlobalScale_Get() {
    return g_TextureGlobalScale.load(std::memory_order_relaxed);
}

void TextureGlobalScale_Set(int32_t scale) {
    g_TextureGlobalScale.store(scale, std::memory_order_relaxed);
}
