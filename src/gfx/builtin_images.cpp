#include "gfx/builtin_images.h"

#include <cstring>

#include "gfx/texture.h"

namespace {

struct BuiltinImageTable {
    const uint8_t* table = nullptr;
    uint32_t count = 0;
    uint64_t totalSize = 0; // the count word, the directory and every image
};
BuiltinImageTable g_Builtin;

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

} // namespace

void BuiltinImages_Init(const uint8_t* table) {
    g_Builtin = BuiltinImageTable{};
    if (!table) return;
    g_Builtin.table = table;
    g_Builtin.count = U32(table);
    uint64_t total = 4 + 8ull * g_Builtin.count;
    for (uint32_t i = 0; i < g_Builtin.count; ++i) total += U32(table + 4 + 8 * i);
    g_Builtin.totalSize = total;
}

int32_t BuiltinImages_Count() {
    return static_cast<int32_t>(g_Builtin.count);
}

const uint8_t* BuiltinImages_Get(int32_t n, uint32_t* size) {
    if (n < 0 || static_cast<uint32_t>(n) >= g_Builtin.count) return nullptr;
    const uint8_t* entry = g_Builtin.table + 4 + 8 * n;
    if (size) *size = U32(entry);
    return g_Builtin.table + U32(entry + 4);
}

bool BuiltinImages_Contains(const void* address) {
    const auto* p = static_cast<const uint8_t*>(address);
    return g_Builtin.table && p >= g_Builtin.table && p < g_Builtin.table + g_Builtin.totalSize;
}

GRTexture* EmbeddedTexture_Create(int32_t n) {
    uint32_t size = 0;
    const uint8_t* image = BuiltinImages_Get(n, &size);
    return image ? Texture_CreateFromImage(image, size, nullptr, true) : nullptr;
}
