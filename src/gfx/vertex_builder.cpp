#include "gfx/vertex_builder.h"

#include <cstddef>
#include <vector>

namespace {

struct Batch {
    int type = 0;
    GRTexture* texture = nullptr;
    uint32_t format = 0;
    int vertices = 0;
    std::vector<uint8_t> staging;
};
Batch g_Batch;

bool IsStripOrFan(int type) {
    return type == PRIM_LINESTRIP || type == PRIM_TRIANGLESTRIP || type == PRIM_TRIANGLEFAN;
}

} // namespace

void* VertexBuilder_AllocVertices(int type, GRTexture* texture, uint32_t format, int n) {
    if (n <= 0 || format == 0) return nullptr;
    Batch& b = g_Batch;
    if (b.vertices > 0 &&
        (b.type != type || b.texture != texture || b.format != format || IsStripOrFan(type)))
        VertexBuilder_Flush();
    b.type = type;
    b.texture = texture;
    b.format = format;
    const size_t offset = static_cast<size_t>(b.vertices) * format;
    b.staging.resize(offset + static_cast<size_t>(n) * format);
    b.vertices += n;
    return b.staging.data() + offset;
}

void VertexBuilder_Flush() {
    g_Batch.vertices = 0;
    g_Batch.staging.clear();
}
