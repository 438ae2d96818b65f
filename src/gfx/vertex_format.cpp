#include "gfx/vertex_format.h"

#include "base/memory_manager.h"
#include "gfx/builtin_shaders.h"
#include "gfx/vertex_builder.h"

namespace {

VertexFormat* g_Chains[128] = {};
VertexFormat* g_LastFound = nullptr;
int32_t g_NextId = 0;

} // namespace

uint32_t VertexFormat_ElementSize(int32_t type) {
    switch (type) {
    case VERTEX_TYPE_FLOAT1:
    case VERTEX_TYPE_COLOUR:
    case VERTEX_TYPE_UBYTE4:
        return 4;
    case VERTEX_TYPE_FLOAT2:
        return 8;
    case VERTEX_TYPE_FLOAT3:
        return 12;
    case VERTEX_TYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

uint32_t VertexFormat_ComponentCount(int32_t type) {
    return type >= VERTEX_TYPE_FLOAT1 && type <= VERTEX_TYPE_FLOAT4   ? static_cast<uint32_t>(type)
           : type == VERTEX_TYPE_COLOUR || type == VERTEX_TYPE_UBYTE4 ? 1
                                                                      : 0;
}

uint32_t VertexFormat_ComponentSize(int32_t type) {
    return VertexFormat_ComponentCount(type) ? 4 : 0;
}

bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b) {
    if (a->elementCount != b->elementCount) return false;
    for (int32_t i = 0; i < a->elementCount; ++i) {
        const VertexElement& x = a->elements[i];
        const VertexElement& y = b->elements[i];
        if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.bit != y.bit) return false;
    }
    return true;
}

void VertexFormat::FreeElements() {
    MemMgr_Free(inputElements);
    inputElements = nullptr;
}

VertexFormat* VertexFormat_Get(uint32_t id) {
    if (g_LastFound && static_cast<uint32_t>(g_LastFound->id) == id) return g_LastFound;
    VertexFormat* f = g_Chains[id & 127];
    while (f && static_cast<uint32_t>(f->id) != id) f = f->nextInChain;
    g_LastFound = f;
    return f;
}

VertexFormat* VertexFormat_Begin() {
    return new VertexFormat();
}

void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, int32_t bit) {
    const uint32_t offset = format->stride;
    format->elements = static_cast<VertexElement*>(MemMgr_Realloc(
        format->elements, sizeof(VertexElement) * static_cast<size_t>(format->elementCount + 1)));
    format->elements[format->elementCount++] = {offset, type, usage, bit};
    format->fullMask |= static_cast<uint32_t>(bit);
    format->stride = offset + VertexFormat_ElementSize(type);
    format->usageMask |= 1u << usage;
}

int32_t VertexFormat_End(VertexFormat* format) {
    format->id = static_cast<int32_t>(kVertexFormatUserBit | static_cast<uint32_t>(g_NextId++));
    VertexFormat*& chain = g_Chains[static_cast<uint32_t>(format->id) & 127];
    format->nextInChain = chain;
    chain = format;
    VertexFormat_BuildInputElements(format);
    return format->id;
}

namespace {
void Destroy(VertexFormat* format) {
    format->FreeElements();
    if (g_LastFound == format) g_LastFound = nullptr;
    MemMgr_Free(format->elements);
    delete format;
}
} // namespace

void VertexFormat_Discard(VertexFormat* format) {
    if (format) Destroy(format);
}

void VertexFormat_Delete(uint32_t id) {
    VertexBuilder_Flush();
    for (VertexFormat** p = &g_Chains[id & 127]; *p; p = &(*p)->nextInChain) {
        if (static_cast<uint32_t>((*p)->id) != id) continue;
        VertexFormat* format = *p;
        *p = format->nextInChain;
        Destroy(format);
        return;
    }
}

void VertexFormat_FreeAll() {
    VertexBuilder_Flush();
    for (VertexFormat*& chain : g_Chains) {
        while (chain) {
            VertexFormat* format = chain;
            chain = format->nextInChain;
            Destroy(format);
        }
    }
    g_LastFound = nullptr;
}
