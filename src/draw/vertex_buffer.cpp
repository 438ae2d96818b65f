#include "draw/vertex_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/shader_program.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/vertex_builder.h"
#include "gfx/vertex_format.h"
#include "runtime/error_report.h"

VertexBuffer** g_VertexBuffers = nullptr;
int32_t g_VertexBufferCount = 0;

namespace {

// The largest storage a buffer may have: sizes and offsets stay inside int32 everywhere.
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

// The first empty slot, growing the table when there is none.
int32_t TakeSlot() {
    if (g_VertexBufferCount > 0 && !g_VertexBuffers) {
        g_pErrorConsole->Output("g_VertexBufferCount set without g_VertexBuffers\n");
        g_VertexBufferCount = 0;
    }
    for (int32_t i = 0; i < g_VertexBufferCount; ++i) {
        if (!g_VertexBuffers[i]) return i;
    }
    const int32_t old = g_VertexBufferCount;
    const int32_t grown = old == 0 ? 32 : old * 2;
    g_VertexBuffers = static_cast<VertexBuffer**>(MemoryManager_Realloc(
        g_VertexBuffers, uint64_t(grown) * sizeof(VertexBuffer*), __FILE__, __LINE__, true));
    g_VertexBufferCount = grown;
    return old;
}

void FreeFrozenBytes(VertexBuffer* b) {
    MemoryManager_Free(b->frozenBytes);
    b->frozenBytes = nullptr;
    b->frozenSize = 0;
}

void ReleaseGPU(VertexBuffer* b) {
    if (!b->gpu) return;
    VertexBufferGPU_Release(b->gpu);
    delete b->gpu;
    b->gpu = nullptr;
}

// Makes and fills the GPU buffer of `count` vertices of `format` from `bytes` -> false (nothing
// made) when it cannot be had.
bool MakeGPU(VertexBuffer* b, uint32_t format, int32_t count, const uint8_t* bytes, uint32_t size) {
    auto* record = new VertexBufferGPU;
    VertexBufferGPU_Create(record, format, count, 0);
    if (!record->buffer) {
        delete record;
        return false;
    }
    VertexBufferGPU_Upload(record, bytes, size);
    b->gpu = record;
    return true;
}

// The page texture a script texture value names: -1 none (*ok with null); a page index that can
// be drawn now, or a texture-page entry the runner knows, its page's texture (lent a placeholder
// while it loads); anything else *ok false.
GRTexture* SubmitTexture(intptr_t value, bool* ok) {
    *ok = true;
    const TextureValue v = Texture_Resolve(value);
    if (v.kind == TextureValueKind::None) return nullptr;
    if (v.kind == TextureValueKind::Page || v.kind == TextureValueKind::Entry) {
        if (const TexturePage* page = TexturePage_Get(v.page)) return page->texture;
    }
    *ok = false;
    return nullptr;
}

// Unfrozen bytes through the vertex batch: in one piece below the batch's limits, else in chunks
// of whole points, lines or triangles; other types larger than one batch draw nothing.
void SubmitThroughBatch(const uint8_t* bytes, int32_t type, GRTexture* texture, uint32_t format,
                        uint32_t stride, int64_t count) {
    const uint32_t limitBytes = VertexBuilder_MinDynamicBufferBytes();
    const int64_t limitVertices = VertexBuilder_MaxBatchVertices();
    if (count * stride < limitBytes && count < limitVertices) {
        void* to = VertexBuilder_AllocVertices(type, texture, format, static_cast<int>(count));
        if (to) memcpy(to, bytes, size_t(count) * stride);
        return;
    }
    int64_t whole;
    switch (type) {
    case PRIM_POINTLIST:
        whole = 1;
        break;
    case PRIM_LINELIST:
        whole = 2;
        break;
    case PRIM_TRIANGLELIST:
        whole = 3;
        break;
    default:
        g_pDebugConsole->Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    int64_t chunk = std::min<int64_t>(limitBytes / stride, limitVertices);
    chunk -= chunk % whole;
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min(chunk, count - done);
        void* to = VertexBuilder_AllocVertices(type, texture, format, static_cast<int>(n));
        if (!to) return;
        memcpy(to, bytes + size_t(done) * stride, size_t(n) * stride);
        done += n;
    }
}

} // namespace

int32_t VertexBuffer_Create(uint32_t capacity) {
    auto* b = new VertexBuffer;
    if (capacity > 0) {
        b->data = static_cast<uint8_t*>(MemoryManager_Alloc(capacity, __FILE__, __LINE__, true));
        if (!b->data) {
            delete b;
            return -1;
        }
        b->capacity = capacity;
    }
    const int32_t slot = TakeSlot();
    g_VertexBuffers[slot] = b;
    return slot;
}

void VertexBuffer_Delete(int32_t id) {
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b) return;
    MemoryManager_Free(b->data);
    FreeFrozenBytes(b);
    ReleaseGPU(b);
    delete b;
    g_VertexBuffers[id] = nullptr;
}

void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < g_VertexBufferCount; ++i) VertexBuffer_Delete(i);
    MemoryManager_Free(g_VertexBuffers);
    g_VertexBuffers = nullptr;
    g_VertexBufferCount = 0;
}

VertexBufferCounts VertexBuffer_Count() {
    VertexBufferCounts c{0, -1, g_VertexBufferCount};
    for (int32_t i = 0; i < g_VertexBufferCount; ++i) {
        if (!g_VertexBuffers[i]) continue;
        ++c.live;
        c.maxIndex = i;
    }
    return c;
}

void VertexBuffer_ReleaseAllGPU() {
    for (int32_t i = 0; i < g_VertexBufferCount; ++i) {
        if (g_VertexBuffers[i]) ReleaseGPU(g_VertexBuffers[i]);
    }
}

bool VertexBuffer_Resize(VertexBuffer* b, uint64_t bytes) {
    if (bytes > kMaxBytes) return false;
    if (bytes == b->capacity) return true;
    if (bytes == 0) {
        MemoryManager_Free(b->data);
        b->data = nullptr;
    } else {
        void* grown = MemoryManager_Realloc(b->data, bytes, __FILE__, __LINE__, true);
        if (!grown) return false;
        b->data = static_cast<uint8_t*>(grown);
    }
    b->capacity = static_cast<uint32_t>(bytes);
    b->writePosition = std::min(b->writePosition, b->capacity);
    return true;
}

bool VertexBuffer_Reserve(VertexBuffer* b, uint32_t bytes) {
    const uint64_t needed = uint64_t(b->writePosition) + bytes;
    if (b->capacity >= needed) return true;
    const uint64_t grown = uint64_t(b->capacity) + b->writingStride + b->capacity / 2;
    return VertexBuffer_Resize(b, std::max(needed, std::min(grown, kMaxBytes)));
}

int32_t VertexBuffer_Freeze(VertexBuffer* b) {
    const uint32_t size = b->writePosition;
    if (!MakeGPU(b, static_cast<uint32_t>(b->format), b->vertexCount, b->data, size)) return -1;
    // The CPU storage goes; its written bytes stay for uploading again after a device teardown.
    b->frozenBytes =
        size ? static_cast<uint8_t*>(MemoryManager_Realloc(b->data, size, __FILE__, __LINE__, false))
             : nullptr;
    if (!size) MemoryManager_Free(b->data);
    if (size && !b->frozenBytes) b->frozenBytes = b->data; // kept whole when it cannot shrink
    b->frozenSize = size;
    b->data = nullptr;
    b->frozen = true;
    return 0;
}

void VertexBuffer_Begin(int64_t id, uint32_t formatId) {
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b || b->frozen) {
        ReportRuntimeError("Illegal vertex buffer specified");
        return;
    }
    const VertexFormat* format = VertexFormat_Get(formatId);
    if (!format) {
        ReportRuntimeError("Illegal vertex format specified");
        return;
    }
    b->writePosition = 0;
    b->vertexCount = 0;
    b->elementsWritten = 0;
    b->writtenMask = 0;
    b->writingFormat = static_cast<int32_t>(formatId);
    b->writingStride = format->stride;
    b->elementsPerVertex = static_cast<uint32_t>(format->elementCount);
}

void VertexBuffer_End(int64_t id) {
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b || b->frozen) {
        ReportRuntimeError("Illegal vertex buffer specified.");
        return;
    }
    if (b->writtenMask != 0) {
        ReportRuntimeError("Must finish writing vertex before end.");
        return;
    }
    b->format = b->writingFormat;
    b->writingFormat = -1;
}

void VertexBuffer_Submit(int64_t id, int32_t type, intptr_t textureValue, int64_t first, int64_t count) {
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b) {
        ReportRuntimeError("Vertex Submit being passed an invalid buffer index");
        return;
    }
    // Compiled code and the release-mode built-ins come without the built-ins' checks: nothing
    // else is drawn.
    if (type < PRIM_POINTLIST || type > (b->frozen ? PRIM_TRIANGLESTRIP : PRIM_TRIANGLEFAN) || first < 0)
        return;
    if (count < 0) count = b->vertexCount;
    if (first + count > b->vertexCount) count = b->vertexCount - first;
    if (count <= 0) return;
    bool ok;
    GRTexture* texture = SubmitTexture(textureValue, &ok);
    if (!ok) {
        ReportRuntimeError("vertex_submit: trying to use a texture that does not exist");
        return;
    }
    const auto formatId = static_cast<uint32_t>(b->format);
    const VertexFormat* format = VertexFormat_Get(formatId);
    if (!format) {
        ReportRuntimeError("vertex_submit: vertex format invalid");
        return;
    }
    const uint32_t stride = format->stride;
    // An empty format holds no vertices; and never more vertices are read than bytes are held (the
    // data may have been written in a format of another stride).
    if (stride == 0) return;
    const uint32_t held = b->frozen ? b->frozenSize : b->writePosition;
    count = std::min<int64_t>(count, int64_t(held / stride) - first);
    if (count <= 0) return;
    if (b->frozen) {
        if (!b->gpu && !MakeGPU(b, formatId, b->vertexCount, b->frozenBytes, b->frozenSize)) return;
        VertexBuilder_DrawVertexBuffer(type, static_cast<int>(count), static_cast<uint32_t>(first * stride),
                                       formatId, texture, b->gpu);
        return;
    }
    if (!GR_Shader_Current() && !VertexFormat_HasPositionColour(format->usageMask)) {
        ReportRuntimeError("vertex_submit: vertex format not supported by fixed function emulation (at a "
                           "minimum you need position and colour)");
        return;
    }
    SubmitThroughBatch(b->data + size_t(first) * stride, type, texture, formatId, stride, count);
}
