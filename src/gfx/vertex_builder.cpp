#include "gfx/vertex_builder.h"

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/builtin_shaders.h"
#include "gfx/check_hresult.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/shader_program.h"
#include "gfx/state_cache.h"
#include "gfx/texture_stages.h"
#include "gfx/vertex_format.h"
#include "platform/gpu/gpu.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSource = "Files/Graphics_API/DirectX11/VertexBuilderM";

// The open batch.
struct Batch {
    int type = -1; // -1: no batch open
    GRTexture* texture = nullptr;
    uint32_t format = 0; // as passed
    uint32_t stride = 0;
    int pending = 0;
    uint8_t* staging = nullptr;
    uint64_t capacityBytes = 0;
    uint64_t capacityVertices = 0;
    bool noAppend = false; // strips and fans, and after every flush
};
Batch g_Batch;

// The ring of dynamic buffers, in creation order.
VertexBufferGPU* g_RingHead = nullptr;
VertexBufferGPU* g_RingTail = nullptr;
VertexBufferGPU* g_Current = nullptr;

VertexBuilderStats g_Stats = {1, 0, 0, 0, 0, 0, 0, 0};
float g_DrawDepth = 0.0f;

uint64_t NextPowerOfTwo(uint64_t v) {
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

gpu::Topology TopologyOf(int type) {
    return type >= PRIM_POINTLIST && type <= PRIM_TRIANGLESTRIP ? static_cast<gpu::Topology>(type)
                                                                : gpu::Topology::PointList;
}

// Closes the batch after a draw (or in place of one).
void CloseBatch() {
    g_Batch.pending = 0;
    g_Batch.type = -1;
    g_Batch.noAppend = true;
}

// A buffer of the ring that can take `bytes` -> with its offset, or null.
VertexBufferGPU* TakeRingBuffer(uint32_t bytes, uint32_t* offset) {
    if (g_Current) {
        const uint32_t aligned = (g_Current->offset + g_Batch.stride - 1) / g_Batch.stride * g_Batch.stride;
        if (aligned + uint64_t{bytes} <= g_Current->size) {
            *offset = aligned;
            return g_Current;
        }
    }
    // Once round from the buffer after the current one; never a buffer mapped in this frame, so a
    // discard never drops what this frame's draws still read.
    VertexBufferGPU* b = g_Current && g_Current->next ? g_Current->next : g_RingHead;
    for (int searched = 1; b && searched <= g_Stats.ringBuffers; ++searched) {
        if (b->size >= bytes && b->lastMappedFrame + 1 <= g_Stats.frame) {
            g_Stats.longestSearch = std::max<uint64_t>(g_Stats.longestSearch, searched);
            *offset = 0;
            g_Current = b;
            return b;
        }
        b = b->next ? b->next : g_RingHead;
    }
    g_Stats.longestSearch = std::max<uint64_t>(g_Stats.longestSearch, g_Stats.ringBuffers);
    // A new buffer of at least the smallest ring size, in whole vertices.
    const uint32_t vertices = std::max(bytes, VertexBuilder_MinDynamicBufferBytes()) / g_Batch.stride;
    auto* record = new VertexBufferGPU();
    VertexBufferGPU_Create(record, g_Batch.format, static_cast<int>(vertices), kVertexBufferDynamic);
    if (!record->buffer) {
        delete record; // reported by the creation
        return nullptr;
    }
    if (g_RingTail) {
        g_RingTail->next = record;
    } else {
        g_RingHead = record;
    }
    g_RingTail = record;
    ++g_Stats.ringBuffers;
    g_Current = record;
    *offset = 0;
    return record;
}

} // namespace

uint32_t VertexFormat_Stride(uint32_t format) {
    if (!(format & kVertexFormatUserBit)) return format;
    if (const VertexFormat* f = VertexFormat_Get(format)) return f->stride;
    g_pDebugConsole->Output("Invalid vertex format: 0x%x\n", format);
    return 0;
}

void* VertexBuilder_AllocVertices(int type, GRTexture* texture, uint32_t format, int n) {
    ++g_Stats.allocCalls;
    n = std::max(n, 0);
    int sizing;
    const bool overflow = uint64_t(g_Batch.pending) + uint64_t(n) > g_Batch.capacityVertices;
    if (texture != g_Batch.texture || type != g_Batch.type || format != g_Batch.format ||
        RenderStateManager::AnyDirty() || g_Batch.noAppend || overflow) {
        const int pendingBefore = g_Batch.pending;
        VertexBuilder_Flush();
        const uint32_t stride = VertexFormat_Stride(format);
        if (!g_Batch.staging) {
            // The first block holds a whole batch of the largest built-in vertex.
            g_Batch.staging = static_cast<uint8_t*>(
                MemoryManager_Alloc(VertexBuilder_MinDynamicBufferBytes(), __FILE__, __LINE__, false));
            g_Batch.capacityBytes = VertexBuilder_MinDynamicBufferBytes();
        }
        if (stride == 0) {
            // An unknown user format: the caller would write n vertices of their real stride past
            // the staging memory, so nothing is reserved.
            return nullptr;
        }
        g_Batch.type = type;
        g_Batch.texture = texture;
        g_Batch.format = format;
        g_Batch.stride = stride;
        g_Batch.capacityVertices = g_Batch.capacityBytes / stride;
        g_Batch.noAppend = type == PRIM_LINESTRIP || type == PRIM_TRIANGLESTRIP || type == PRIM_TRIANGLEFAN;
        // A batch that overflowed sizes the staging memory for itself plus this request next time,
        // until that would pass the batch limit.
        sizing = overflow ? pendingBefore : 0;
        if (sizing + n > VertexBuilder_MaxBatchVertices()) sizing = 0;
    } else {
        sizing = g_Batch.pending;
    }
    const uint64_t needed = uint64_t(sizing + n) * g_Batch.stride;
    if (needed > g_Batch.capacityBytes) {
        const uint64_t bytes = NextPowerOfTwo(needed);
        g_Batch.staging =
            static_cast<uint8_t*>(MemoryManager_Realloc(g_Batch.staging, bytes, __FILE__, __LINE__, false));
        g_Batch.capacityBytes = bytes;
        g_Batch.capacityVertices = bytes / g_Batch.stride;
    }
    uint8_t* result = g_Batch.staging + size_t(g_Batch.pending) * g_Batch.stride;
    g_Batch.pending += n;
    return result;
}

void VertexBuilder_Flush() {
    if (g_Batch.type >= 0) {
        g_Stats.largestBatch = std::max<uint64_t>(g_Stats.largestBatch, g_Batch.pending);
        const bool fan = g_Batch.type == PRIM_TRIANGLEFAN;
        const uint32_t pending = static_cast<uint32_t>(g_Batch.pending);
        const uint32_t vertices = fan ? (pending >= 3 ? (pending - 2) * 3 : 0) : pending;
        const uint32_t bytes = vertices * g_Batch.stride;
        uint32_t offset = 0;
        // Without the batch's device objects (released with the device) the vertices are dropped
        // and nothing is made on a device about to go.
        const bool deviceObjects = GR_D3D_Device && g_BuiltinShaders.vertex[SHADER_PAIR_COLOUR];
        VertexBufferGPU* ring = vertices > 0 && deviceObjects ? TakeRingBuffer(bytes, &offset) : nullptr;
        gpu::MappedSubresource mapped;
        if (ring) {
            const gpu::HRESULT hr = GR_D3D_Context->Map(
                ring->buffer, 0, offset ? gpu::MapKind::WriteNoOverwrite : gpu::MapKind::WriteDiscard, 0,
                &mapped);
            CheckHResult(hr, "GR_D3D_Context->Map", kSource, __LINE__);
            if (gpu::Failed(hr)) ring = nullptr;
        }
        if (ring) {
            ring->lastMappedFrame = g_Stats.frame;
            uint8_t* to = static_cast<uint8_t*>(mapped.data) + offset;
            const uint32_t stride = g_Batch.stride;
            if (fan) {
                for (uint32_t i = 1; i + 1 < pending; ++i) {
                    memcpy(to, g_Batch.staging, stride);
                    memcpy(to + stride, g_Batch.staging + i * stride, stride * 2);
                    to += stride * 3;
                }
            } else {
                memcpy(to, g_Batch.staging, bytes);
            }
            GR_D3D_Context->Unmap(ring->buffer, 0);
            GR_SetTexture(GR_Shader_BaseTextureStage(), g_Batch.texture);
            VertexBuilder_DrawBuffer(fan ? PRIM_TRIANGLELIST : g_Batch.type, static_cast<int>(vertices),
                                     offset, g_Batch.format, ring->buffer);
            ring->offset = offset + bytes;
            g_Stats.verticesThisFrame += vertices;
            ++g_Stats.batchesThisFrame;
        }
        // A fan of fewer than 3 vertices, or a batch whose buffer could not be made or mapped, is
        // dropped.
        CloseBatch();
    }
    RenderStateManager::ApplyDirty();
}

void VertexBuilder_ReturnVertices(int n) {
    g_Batch.pending = std::max(0, g_Batch.pending - std::max(n, 0));
}

void VertexBuilder_EndFrame() {
    ++g_Stats.frame;
    g_Stats.maxVerticesPerFrame = std::max(g_Stats.maxVerticesPerFrame, g_Stats.verticesThisFrame);
    g_Batch.type = -1;
    g_Batch.pending = 0;
    g_Stats.verticesThisFrame = 0;
}

void VertexBuilder_DrawBuffer(int type, int count, uint32_t byteOffset, uint32_t format,
                              gpu::Buffer* buffer) {
    uint32_t stride = VertexFormat_Stride(format);
    if (stride == 0) return; // an unknown user format draws nothing
    const BuiltinShaders& s = g_BuiltinShaders;
    gpu::InputLayout* layout = s.layout36;
    int pair = SHADER_PAIR_COLOUR;
    gpu::VertexShader* vertexShader = nullptr;
    gpu::PixelShader* pixelShader = nullptr;
    bool emulation = true;
    const int normalPair = D3DStateCache_LightingEnabled() ? SHADER_PAIR_LIT : SHADER_PAIR_NORMAL;
    if (GR_Shader_Current()) {
        // A user shader: its program's shaders, its layout for the format and its own constants;
        // the built-in buffers stay flagged for when the built-in shaders return.
        emulation = false;
        ShaderProgram* program = GR_Shader_CurrentProgram();
        // A shader without a program (its error was reported when it was set) draws nothing.
        if (!program || !program->vertexShader) return;
        vertexShader = program->vertexShader;
        pixelShader = program->pixelShader;
        layout = ShaderProgram_GetInputLayout(program, format);
        ShaderProgram_CommitConstants(program);
        D3DStateCache_MarkDirty(kStateBuiltinBuffers);
    } else if (format & kVertexFormatUserBit) {
        VertexFormat* f = VertexFormat_Get(format);
        switch (f->usageMask) {
        case 6:
            pair = SHADER_PAIR_COLOUR;
            break;
        case 22:
            pair = SHADER_PAIR_TEXTURED;
            break;
        case 30:
            pair = normalPair;
            break;
        default:
            pair = -1;
            break;
        }
        if (pair >= 0) {
            layout = BuiltinShaders_LayoutFor(pair, f);
        } else {
            pair = SHADER_PAIR_COLOUR;
        }
    } else if (format == 16) {
        layout = s.layout16;
    } else if (format == 24) {
        layout = s.layout24;
        pair = SHADER_PAIR_TEXTURED;
    } else if (format == 36) {
        pair = normalPair;
    }
    if (!layout) {
        g_pDebugConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    GR_D3D_Context->IASetVertexBuffers(0, 1, &buffer, &stride, &byteOffset);
    GR_D3D_Context->IASetPrimitiveTopology(TopologyOf(type));
    GR_D3D_Context->IASetInputLayout(layout);
    GR_D3D_Context->VSSetShader(emulation ? s.vertex[pair] : vertexShader);
    if (emulation) {
        const bool plain = !D3DStateCache_FogEnabled() && !D3DStateCache_AlphaTestEnabled();
        GR_D3D_Context->PSSetShader(plain ? s.plainPixel[pair] : s.pixel[pair]);
    } else {
        GR_D3D_Context->PSSetShader(pixelShader);
    }
    D3DStateCache_Apply(emulation);
    GR_D3D_Context->Draw(static_cast<uint32_t>(count), 0);
}

void VertexBuilder_DrawVertexBuffer(int type, int count, uint32_t byteOffset, uint32_t format,
                                    GRTexture* texture, VertexBufferGPU* record) {
    if (!record) return;
    VertexBuilder_Flush();
    GR_SetTexture(GR_Shader_BaseTextureStage(), texture);
    VertexBuilder_DrawBuffer(type, count, byteOffset, format, record->buffer);
    ++g_Stats.batchesThisFrame;
}

bool VertexBufferGPU_Create(VertexBufferGPU* record, uint32_t format, int count, uint32_t flags) {
    record->format = format;
    record->stride = VertexFormat_Stride(format);
    record->flags = flags;
    record->size = static_cast<uint32_t>(std::max(count, 0)) * record->stride;
    record->buffer = nullptr;
    if (!GR_D3D_Device || record->size == 0) return true;
    gpu::BufferDesc desc;
    desc.byteWidth = record->size;
    desc.bindFlags = gpu::kBindVertexBuffer;
    const bool dynamic = flags & kVertexBufferDynamic;
    if (dynamic) {
        desc.usage = gpu::Usage::Dynamic;
        desc.cpuAccessFlags = gpu::kCpuAccessWrite;
    }
    CheckHResult(GR_D3D_Device->CreateBuffer(desc, nullptr, &record->buffer), "GR_D3D_Device->CreateBuffer",
                 kSource, dynamic ? 279 : 291);
    return true;
}

void VertexBufferGPU_Upload(VertexBufferGPU* record, const void* bytes, uint32_t byteCount) {
    if (!record->buffer) return;
    const gpu::Box box{0, 0, 0, std::min(byteCount, record->size), 1, 1};
    GR_D3D_Context->UpdateSubresource(record->buffer, 0, &box, bytes, 0, 0);
}

void VertexBufferGPU_Release(VertexBufferGPU* record) {
    gpu::SafeRelease(record->buffer);
}

float ClampDepth(float depth) {
    return std::clamp(depth, -16000.0f, 16000.0f);
}

void SetCurrentDrawDepth(float depth) {
    g_DrawDepth = ClampDepth(depth);
}

void SetCurrentDrawDepthUnclamped(float depth) {
    g_DrawDepth = depth;
}

float GetCurrentDrawDepth() {
    return g_DrawDepth;
}

void VertexBuilder_ReleaseDeviceObjects() {
    while (g_RingHead) {
        VertexBufferGPU* next = g_RingHead->next;
        VertexBufferGPU_Release(g_RingHead);
        delete g_RingHead;
        g_RingHead = next;
    }
    g_RingTail = g_Current = nullptr;
    g_Stats.ringBuffers = 0;
    BuiltinShaders_Release();
}

void VertexBuilder_ForgetTexture(const GRTexture* texture) {
    if (g_Batch.texture == texture) g_Batch.texture = nullptr;
}

const VertexBuilderStats& VertexBuilder_Stats() {
    return g_Stats;
}

void VertexBuilder_ResetOverlayCounts() {
    g_Stats.allocCalls = 0;
    g_Stats.batchesThisFrame = 0;
}

const VertexBufferGPU* VertexBuilder_Ring() {
    return g_RingHead;
}

int VertexBuilder_Pending() {
    return g_Batch.pending;
}
