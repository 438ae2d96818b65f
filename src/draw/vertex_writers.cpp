// The vertex writers: the checked built-ins (an element claimed by usage and type, or by type, in
// the format of vertex_begin), the release-mode built-ins that append at the write position, and
// the typed entries of compiled code, which write as the release-mode ones do.
#include "draw/vertex_writers.h"

#include <cstring>

#include "base/console.h"
#include "draw/vertex_buffer.h"
#include "draw/vertex_entries.h"
#include "gfx/vertex_format.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

// ---- Values ----

uint32_t ColourWord(int32_t colour, double alpha) {
    const double scaled = alpha * 255.0;
    // Truncated; 255 from 256 up, 0 below 0 (and for NaN).
    const uint32_t a = scaled >= 256.0 ? 255u : (scaled > 0.0 ? static_cast<uint32_t>(scaled) : 0u);
    return (static_cast<uint32_t>(colour) & 0xFFFFFFu) | a << 24;
}

// The bytes one writer puts in: at most four 32-bit components.
struct Value {
    uint8_t bytes[16];
    uint32_t size;
};

Value Floats(const RValue* args, int count) {
    Value v{{}, uint32_t(count) * 4};
    for (int i = 0; i < count; ++i) {
        const float f = static_cast<float>(Arg_GetReal(args, i + 1));
        memcpy(v.bytes + 4 * i, &f, 4);
    }
    return v;
}
Value Word(uint32_t word) {
    Value v{{}, 4};
    memcpy(v.bytes, &word, 4);
    return v;
}
Value Colour(const RValue* args) {
    return Word(ColourWord(Arg_GetInt32(args, 1), Arg_GetReal(args, 2)));
}
Value Argb(const RValue* args) {
    return Word(Arg_GetUInt32(args, 1));
}
Value Ubyte4(const RValue* args) {
    Value v{{}, 4};
    for (int i = 0; i < 4; ++i) v.bytes[i] = static_cast<uint8_t>(Arg_GetInt32(args, i + 1));
    return v;
}

// ---- The writers' table ----

// How a writer finds its element: by usage and type, or (usage 0) by type alone.
struct Writer {
    const char* name; // also the second spelling's row, which shares it
    int32_t argc;
    int32_t usage;
    int32_t type;
    Value (*read)(const RValue* args);
};

enum WriterIndex {
    W_POSITION,
    W_POSITION_3D,
    W_COLOUR,
    W_ARGB,
    W_TEXCOORD,
    W_NORMAL,
    W_FLOAT1,
    W_FLOAT2,
    W_FLOAT3,
    W_FLOAT4,
    W_UBYTE4,
};

const Writer kWriters[] = {
    {"vertex_position", 3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2,
     [](const RValue* a) { return Floats(a, 2); }},
    {"vertex_position_3d", 4, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3,
     [](const RValue* a) { return Floats(a, 3); }},
    {"vertex_colour", 3, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Colour},
    {"vertex_argb", 2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Argb},
    {"vertex_texcoord", 3, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2,
     [](const RValue* a) { return Floats(a, 2); }},
    {"vertex_normal", 4, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3,
     [](const RValue* a) { return Floats(a, 3); }},
    {"vertex_float1", 2, 0, VERTEX_TYPE_FLOAT1, [](const RValue* a) { return Floats(a, 1); }},
    {"vertex_float2", 3, 0, VERTEX_TYPE_FLOAT2, [](const RValue* a) { return Floats(a, 2); }},
    {"vertex_float3", 4, 0, VERTEX_TYPE_FLOAT3, [](const RValue* a) { return Floats(a, 3); }},
    {"vertex_float4", 5, 0, VERTEX_TYPE_FLOAT4, [](const RValue* a) { return Floats(a, 4); }},
    {"vertex_ubyte4", 5, 0, VERTEX_TYPE_UBYTE4, Ubyte4},
};

int64_t BufferArg(const RValue* args) {
    return RefArg_Check(args, 0, REFTYPE_VERTEX_BUFFER);
}

// ---- Checked ----

// Writes one element of the current vertex; a complete vertex moves the write position on.
template <int W>
void F_WriteChecked(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const Writer& w = kWriters[W];
    if (argc != w.argc) {
        ReportRuntimeError("VERTEX BUILDER: Illegal argument count");
        return;
    }
    RValue_AssignReal(&result, 0);
    VertexBuffer* b = VertexBuffer_Get(BufferArg(args));
    if (!b || b->frozen) {
        ReportRuntimeError("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    if (b->writingFormat == -1) {
        ReportRuntimeError("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    const VertexFormat* format = VertexFormat_Get(static_cast<uint32_t>(b->writingFormat));
    if (!format) {
        ReportRuntimeError("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // Room for the whole vertex is made at its start; asked again every time, since release-mode
    // writes in between may have moved the write position.
    if (!VertexBuffer_Reserve(b, format->stride)) {
        ReportRuntimeError("VERTEX BUILDER: vertex buffer cannot grow");
        return;
    }
    const VertexElement* claimed = nullptr;
    bool matched = false;
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElement& e = format->elements[i];
        if (e.type != w.type || (w.usage != 0 && e.usage != w.usage)) continue;
        matched = true;
        if (!(b->writtenMask & e.bit)) {
            claimed = &e;
            break;
        }
    }
    if (!claimed) {
        ReportRuntimeError(
            matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                    : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    if (w.usage != 0) {
        for (uint32_t bit = 1; bit < uint32_t(claimed->bit); bit <<= 1) {
            if (!(b->writtenMask & int32_t(bit))) {
                g_pDebugConsole->Output(
                    "warning - %s - vertex buffer is being filled out of order, should be "
                    "filled in same order as format declaration\n",
                    BuiltinFunction_GetName());
            }
        }
    }
    const Value v = w.read(args);
    memcpy(b->data + b->writePosition + claimed->offset, v.bytes, v.size);
    b->writtenMask |= claimed->bit;
    if (uint32_t(b->writtenMask) == format->fullMask) {
        b->writtenMask = 0;
        ++b->vertexCount;
        b->writePosition += format->stride;
    }
}

// ---- Unchecked ----

// The buffer an unchecked writer may append to: live, not frozen, begun, with room for `bytes`
// more (and a whole vertex) at the write position -> null otherwise (nothing is written).
inline VertexBuffer* Appendable(int64_t id, uint32_t bytes) {
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b || b->frozen || b->writingFormat == -1) return nullptr;
    const uint32_t room = b->writingStride > bytes ? b->writingStride : bytes;
    if (uint64_t(b->capacity) < uint64_t(b->writePosition) + room && !VertexBuffer_Reserve(b, room))
        return nullptr;
    return b;
}

inline void Append(VertexBuffer* b, const void* bytes, uint32_t size) {
    memcpy(b->data + b->writePosition, bytes, size);
    b->writePosition += size;
    if (++b->elementsWritten == b->elementsPerVertex) {
        ++b->vertexCount;
        b->elementsWritten = 0;
    }
}

template <int W>
void F_WriteUnchecked(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, 0);
    // Arguments that were not passed are never read.
    if (argc < kWriters[W].argc) return;
    const Value v = kWriters[W].read(args);
    if (VertexBuffer* b = Appendable(BufferArg(args), v.size)) Append(b, v.bytes, v.size);
}

} // namespace

// ---- Typed entries ----

void VertexBegin(int32_t buffer, int32_t format) {
    VertexBuffer_Begin(buffer, static_cast<uint32_t>(format));
}

void VertexEnd(int32_t buffer) {
    VertexBuffer_End(buffer);
}

void VertexPosition(int32_t buffer, float x, float y) {
    const float xy[2] = {x, y};
    if (VertexBuffer* b = Appendable(buffer, sizeof xy)) Append(b, xy, sizeof xy);
}

void VertexColour(int32_t buffer, int32_t colour, double alpha) {
    const uint32_t word = ColourWord(colour, alpha);
    if (VertexBuffer* b = Appendable(buffer, 4)) Append(b, &word, 4);
}

void VertexFloat4(int32_t buffer, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    if (VertexBuffer* vb = Appendable(buffer, sizeof v)) Append(vb, v, sizeof v);
}

// ---- Registration ----

void VertexWriters_Register() {
    static constexpr struct {
        const char* name;
        int32_t argc;
        BuiltinFunction checked, unchecked;
    } kRows[] = {
        {"vertex_position", 3, F_WriteChecked<W_POSITION>, F_WriteUnchecked<W_POSITION>},
        {"vertex_position_3d", 4, F_WriteChecked<W_POSITION_3D>, F_WriteUnchecked<W_POSITION_3D>},
        {"vertex_colour", 3, F_WriteChecked<W_COLOUR>, F_WriteUnchecked<W_COLOUR>},
        {"vertex_color", 3, F_WriteChecked<W_COLOUR>, F_WriteUnchecked<W_COLOUR>},
        {"vertex_argb", 2, F_WriteChecked<W_ARGB>, F_WriteUnchecked<W_ARGB>},
        {"vertex_texcoord", 3, F_WriteChecked<W_TEXCOORD>, F_WriteUnchecked<W_TEXCOORD>},
        {"vertex_normal", 4, F_WriteChecked<W_NORMAL>, F_WriteUnchecked<W_NORMAL>},
        {"vertex_float1", 2, F_WriteChecked<W_FLOAT1>, F_WriteUnchecked<W_FLOAT1>},
        {"vertex_float2", 3, F_WriteChecked<W_FLOAT2>, F_WriteUnchecked<W_FLOAT2>},
        {"vertex_float3", 4, F_WriteChecked<W_FLOAT3>, F_WriteUnchecked<W_FLOAT3>},
        {"vertex_float4", 5, F_WriteChecked<W_FLOAT4>, F_WriteUnchecked<W_FLOAT4>},
        {"vertex_ubyte4", 5, F_WriteChecked<W_UBYTE4>, F_WriteUnchecked<W_UBYTE4>},
    };
    const bool checked = Function_IsChecked();
    for (const auto& r : kRows) {
        Function_Add(r.name, checked ? r.checked : r.unchecked, r.argc, true);
        Function_SetCheckedVariants(r.name, r.checked, r.unchecked);
    }
}
