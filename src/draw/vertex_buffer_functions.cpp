#include "draw/vertex_buffer_functions.h"

#include <algorithm>
#include <cstring>

#include "draw/vertex_buffer.h"
#include "draw/vertex_entries.h"
#include "draw/vertex_writers.h"
#include "gfx/vertex_format.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

int64_t BufferArg(const RValue* args, int i = 0) {
    return RefArg_Check(args, i, REFTYPE_VERTEX_BUFFER);
}
uint32_t FormatArg(const RValue* args, int i) {
    return static_cast<uint32_t>(RefArg_Check(args, i, REFTYPE_VERTEX_FORMAT));
}
IBuffer* ByteBufferArg(const RValue* args, int i) {
    return GetIBuffer(static_cast<int32_t>(RefArg_Check(args, i, REFTYPE_BUFFER)));
}
void SetRef(RValue& result, int32_t index) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_VERTEX_BUFFER, index);
}

// The ended state after a fill: the data in `format`, nothing being written.
void SetEnded(VertexBuffer* b, int32_t format) {
    b->format = format;
    b->writingFormat = -1;
    b->elementsWritten = 0;
    b->writtenMask = 0;
}

// Whether a byte offset into a vertex falls inside an element on a component boundary (every
// component is 4 bytes).
bool OnComponent(const VertexFormat* f, uint32_t offset) {
    for (int32_t i = 0; i < f->elementCount; ++i) {
        const VertexElement& e = f->elements[i];
        const uint32_t size = VertexFormat_ElementSize(e.type);
        if (offset >= e.offset && offset < e.offset + size) return (offset - e.offset) % 4 == 0;
    }
    return false;
}

// ---- Creating and deleting ----

void F_VertexCreateBuffer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue*) {
    if (argc != 0) {
        SetRef(result, -1);
        ReportRuntimeError("vertex_create_buffer: Illegal argument count");
        return;
    }
    SetRef(result, VertexBuffer_Create(32768));
}

void F_VertexCreateBufferExt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const int32_t size = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    SetRef(result, VertexBuffer_Create(static_cast<uint32_t>(std::max(size, 256))));
}

void F_VertexDeleteBuffer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    if (argc != 1) {
        ReportRuntimeError("vertex_delete_buffer: Illegal argument count");
        return;
    }
    const int64_t id = BufferArg(args);
    if (!VertexBuffer_Get(id)) {
        ReportRuntimeError("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    VertexBuffer_Delete(static_cast<int32_t>(id));
}

void F_VertexBufferExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignBool(&result,
                      argc >= 1 && VertexBuffer_Get(RefArg_Check(args, 0, REFTYPE_VERTEX_BUFFER, true)));
}

// ---- Writing ----

void F_VertexBegin(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    VertexBuffer_Begin(BufferArg(args), FormatArg(args, 1));
}

void F_VertexEnd(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    VertexBuffer_End(BufferArg(args));
}

// ---- Freezing and submitting ----

void F_VertexFreeze(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        ReportRuntimeError("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* b = VertexBuffer_Get(BufferArg(args));
    if (!b || b->frozen) {
        ReportRuntimeError("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    if (b->writingFormat != -1) {
        ReportRuntimeError("vertex_freeze: must end the vertex builder first");
        return;
    }
    RValue_AssignReal(&result, VertexBuffer_Freeze(b));
}

// Release mode: no checks but the ones that keep memory safe (a missing or frozen buffer is left).
void F_VertexFreezeUnchecked(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    VertexBuffer* b = argc > 0 ? VertexBuffer_Get(BufferArg(args)) : nullptr;
    RValue_AssignReal(&result, b && !b->frozen ? VertexBuffer_Freeze(b) : -1);
}

// The submit built-ins' checks in their order -> false (reported) when one fails.
bool SubmitChecks(const char* name, int32_t argc, int32_t expected, const RValue* args) {
    if (argc != expected) {
        ReportRuntimeError("%s: Illegal argument count", name);
        return false;
    }
    const VertexBuffer* b = VertexBuffer_Get(BufferArg(args));
    if (!b) {
        ReportRuntimeError("%s: Illegal vertex buffer specified.", name);
        return false;
    }
    if (b->format == -1) {
        ReportRuntimeError("%s: Must finish with vertex_end() before submitting.", name);
        return false;
    }
    const int32_t type = Arg_GetInt32(args, 1);
    if (type < 1 || type > (b->frozen ? 5 : 6)) {
        ReportRuntimeError("%s: Primitive type error.", name);
        return false;
    }
    return true;
}

void F_VertexSubmit(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    if (!SubmitChecks("vertex_submit", argc, 3, args)) return;
    VertexBuffer_Submit(BufferArg(args), Arg_GetInt32(args, 1), Arg_GetPtrOrNumber(args, 2), 0, -1);
}

// vertex_submit_ext's draw, in both modes: a negative first vertex is refused.
void SubmitExt(const RValue* args) {
    const int64_t first = Arg_GetInt32(args, 3);
    if (first < 0) {
        ReportRuntimeError("vertex_submit_ext: offset cannot be a negative number!");
        return;
    }
    VertexBuffer_Submit(BufferArg(args), Arg_GetInt32(args, 1), Arg_GetPtrOrNumber(args, 2), first,
                        Arg_GetInt32(args, 4));
}

void F_VertexSubmitExt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    if (SubmitChecks("vertex_submit_ext", argc, 5, args)) SubmitExt(args);
}

void F_VertexSubmitUnchecked(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    if (argc < 3) return;
    VertexBuffer_Submit(BufferArg(args), Arg_GetInt32(args, 1), Arg_GetPtrOrNumber(args, 2), 0, -1);
}

void F_VertexSubmitExtUnchecked(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    if (argc >= 5) SubmitExt(args);
}

// ---- Counting and sizing ----

void F_VertexGetNumber(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, 0);
    if (argc != 1) {
        ReportRuntimeError("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* b = VertexBuffer_Get(BufferArg(args));
    if (!b) {
        ReportRuntimeError("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    RValue_AssignReal(&result, b->vertexCount);
}

void F_VertexGetBufferSize(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignReal(&result, -1);
    const VertexBuffer* b = argc > 0 ? VertexBuffer_Get(BufferArg(args)) : nullptr;
    if (!b) {
        ReportRuntimeError("Vertex Buffer index is out of range");
        return;
    }
    RValue_AssignReal(&result, b->capacity);
}

// ---- Filling from byte buffers ----

// A new buffer of `bytes` bytes in the ended state holding `vertices` vertices of the format ->
// its slot, or -1 when its storage cannot be had.
int32_t CreateFilled(uint64_t bytes, int32_t format) {
    if (bytes > kMaxBytes) return -1;
    const int32_t id = VertexBuffer_Create(static_cast<uint32_t>(bytes));
    if (id < 0) return -1;
    VertexBuffer* b = g_VertexBuffers[id];
    SetEnded(b, format);
    return id;
}

// The checks of the two fills from a byte buffer in their order: the argument count, the byte
// buffer (argument 0), the vertex format (argument 1) -> false (reported) when one fails.
bool FillChecks(const char* name, int32_t argc, int32_t expected, const RValue* args, const IBuffer** source,
                uint32_t* formatId, const VertexFormat** format) {
    if (argc != expected) {
        ReportRuntimeError("%s: Illegal argument count", name);
        return false;
    }
    *source = ByteBufferArg(args, 0);
    if (!*source) {
        ReportRuntimeError("%s: specified buffer doesn't exists", name);
        return false;
    }
    *formatId = FormatArg(args, 1);
    *format = VertexFormat_Get(*formatId);
    if (!*format) {
        ReportRuntimeError("%s: specified vertex format doesn't exist", name);
        return false;
    }
    return true;
}

void F_VertexCreateBufferFromBuffer(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc,
                                    RValue* args) {
    const IBuffer* source = nullptr;
    uint32_t formatId = 0;
    const VertexFormat* format = nullptr;
    if (!FillChecks("vertex_create_buffer_from_buffer", argc, 2, args, &source, &formatId, &format)) return;
    const uint32_t used = std::min(source->usedSize, source->size);
    const int32_t id = CreateFilled(std::max<uint32_t>(used, 256), static_cast<int32_t>(formatId));
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b || !VertexBuffer_Resize(b, used)) {
        VertexBuffer_Delete(id);
        ReportRuntimeError("vertex_create_buffer_from_buffer: could not create vertex buffer");
        return;
    }
    if (used) memcpy(b->data, source->data, used);
    b->writePosition = used;
    // Whole vertices; a remainder stays in the data. An empty format holds none.
    b->vertexCount = format->stride ? static_cast<int32_t>(used / format->stride) : 0;
    SetRef(result, id);
}

void F_VertexCreateBufferFromBufferExt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc,
                                       RValue* args) {
    const IBuffer* source = nullptr;
    uint32_t formatId = 0;
    const VertexFormat* format = nullptr;
    if (!FillChecks("vertex_create_buffer_from_buffer_ext", argc, 4, args, &source, &formatId, &format))
        return;
    const int32_t offset = Arg_GetInt32(args, 2);
    const int64_t count = Arg_GetInt32(args, 3);
    // In 64 bits: a count that passes what a buffer may hold is refused, never wrapped.
    const int64_t bytes = count * int64_t{format->stride};
    const int32_t id =
        count < 0 ? -1 : CreateFilled(static_cast<uint64_t>(bytes), static_cast<int32_t>(formatId));
    VertexBuffer* b = VertexBuffer_Get(id);
    if (!b) {
        ReportRuntimeError("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
        return;
    }
    if (bytes > 0) {
        Buffer_CopyBytes(b->data, static_cast<int>(bytes), source->data, static_cast<int>(source->size),
                         offset, static_cast<int>(bytes), 0, false, source->kind == BUFFER_WRAP);
    }
    b->writePosition = static_cast<uint32_t>(bytes);
    b->vertexCount = static_cast<int32_t>(count);
    SetRef(result, id);
}

void F_VertexUpdateBufferFromBuffer(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3 || argc > 5) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: Illegal argument count");
        return;
    }
    VertexBuffer* b = VertexBuffer_Get(BufferArg(args));
    if (!b) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: Vertex Buffer index is out of range");
        return;
    }
    const int64_t destOffset = Arg_GetInt32(args, 1);
    if (destOffset < 0) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: destination offset must be a positive number");
        return;
    }
    const IBuffer* source = ByteBufferArg(args, 2);
    if (!source) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: specified buffer doesn't exists");
        return;
    }
    const int64_t sourceOffset = argc > 3 ? Arg_GetInt32(args, 3) : 0;
    if (sourceOffset < 0) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: source offset must be a positive number");
        return;
    }
    if (b->frozen) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
        return;
    }
    const VertexFormat* format = VertexFormat_Get(static_cast<uint32_t>(b->format));
    if (!format) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: unknown vertex buffer format");
        return;
    }
    const int64_t used = std::min(source->usedSize, source->size);
    int64_t size = argc > 4 ? Arg_GetInt32(args, 4) : -1;
    if (size < 0) size = used;
    // An offset past the used size copies nothing.
    const int64_t count = std::min(size, used - sourceOffset);
    if (count <= 0) return;
    const uint32_t stride = format->stride;
    if (stride == 0 || !OnComponent(format, static_cast<uint32_t>(destOffset % stride))) {
        ReportRuntimeError(
            "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
        return;
    }
    const int64_t end = destOffset + count;
    if (!OnComponent(format, static_cast<uint32_t>(end % stride))) {
        ReportRuntimeError(
            "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element");
        return;
    }
    if (end > b->capacity && !VertexBuffer_Resize(b, static_cast<uint64_t>(end))) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: destination too large");
        return;
    }
    memcpy(b->data + destOffset, source->data + sourceOffset, static_cast<size_t>(count));
    b->writePosition = std::max(b->writePosition, static_cast<uint32_t>(end));
    b->vertexCount = std::max(b->vertexCount, static_cast<int32_t>(end / stride));
    SetEnded(b, b->format);
}

void F_VertexUpdateBufferFromVertex(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3 || argc > 5) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: Illegal argument count");
        return;
    }
    const int64_t destId = BufferArg(args, 0);
    VertexBuffer* dest = VertexBuffer_Get(destId);
    if (!dest) {
        ReportRuntimeError(
            "vertex_update_buffer_from_vertex: destination vertex buffer index is out of range");
        return;
    }
    const int64_t destVertex = Arg_GetInt32(args, 1);
    if (destVertex < 0) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: destination vertex must be a positive number");
        return;
    }
    const int64_t sourceId = BufferArg(args, 2);
    const VertexBuffer* source = VertexBuffer_Get(sourceId);
    if (!source) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: source vertex buffer index is out of range");
        return;
    }
    if (sourceId == destId) {
        ReportRuntimeError(
            "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer");
        return;
    }
    if (dest->frozen) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen");
        return;
    }
    if (source->frozen) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
        return;
    }
    const VertexFormat* format = VertexFormat_Get(static_cast<uint32_t>(source->format));
    if (!format) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: unknown source vertex buffer format");
        return;
    }
    const int64_t sourceVertex = argc > 3 ? Arg_GetInt32(args, 3) : 0;
    if (sourceVertex < 0) {
        ReportRuntimeError("vertex_update_buffer_from_buffer: source vertex must be a positive number");
        return;
    }
    if (dest->format != -1) {
        const VertexFormat* destFormat = VertexFormat_Get(static_cast<uint32_t>(dest->format));
        if (!VertexFormat_Equal(destFormat, format)) {
            ReportRuntimeError("vertex_update_buffer_from_vertex: source and destination vertex buffers must "
                               "use the same vertex "
                               "format");
            return;
        }
    } else {
        dest->format = source->format;
    }
    int64_t count = argc > 4 ? Arg_GetInt32(args, 4) : -1;
    if (count < 0) count = source->vertexCount;
    const int64_t stride = format->stride;
    int64_t bytes = std::min(count * stride, (int64_t{source->vertexCount} - sourceVertex) * stride);
    // Never more than the source holds past the first vertex copied.
    bytes = std::min(bytes, int64_t{source->writePosition} - sourceVertex * stride);
    if (bytes <= 0) return;
    const int64_t to = destVertex * stride;
    const int64_t end = to + bytes;
    if (end > dest->capacity && !VertexBuffer_Resize(dest, static_cast<uint64_t>(end))) {
        ReportRuntimeError("vertex_update_buffer_from_vertex: destination too large");
        return;
    }
    memcpy(dest->data + to, source->data + sourceVertex * stride, static_cast<size_t>(bytes));
    dest->writePosition = std::max(dest->writePosition, static_cast<uint32_t>(end));
    dest->vertexCount = std::max(dest->vertexCount, static_cast<int32_t>(end / stride));
    SetEnded(dest, dest->format);
}

} // namespace

void VertexSubmit(int32_t buffer, int32_t type, intptr_t texture, int32_t first, int32_t count) {
    VertexBuffer_Submit(buffer, type, texture, first, count);
}

void VertexBufferFunctions_Register() {
    Function_Add("vertex_create_buffer", F_VertexCreateBuffer, 0, true);
    Function_Add("vertex_create_buffer_ext", F_VertexCreateBufferExt, 1, true);
    Function_Add("vertex_delete_buffer", F_VertexDeleteBuffer, 1, true);
    Function_Add("vertex_buffer_exists", F_VertexBufferExists, 1, true);
    Function_Add("vertex_begin", F_VertexBegin, 2, true);
    Function_Add("vertex_end", F_VertexEnd, 1, true);
    VertexWriters_Register();
    const bool checked = Function_IsChecked();
    static constexpr struct {
        const char* name;
        int32_t argc;
        BuiltinFunction checked, unchecked;
    } kSwitched[] = {
        {"vertex_freeze", 1, F_VertexFreeze, F_VertexFreezeUnchecked},
        {"vertex_submit", 3, F_VertexSubmit, F_VertexSubmitUnchecked},
        {"vertex_submit_ext", 5, F_VertexSubmitExt, F_VertexSubmitExtUnchecked},
    };
    for (const auto& r : kSwitched) {
        Function_Add(r.name, checked ? r.checked : r.unchecked, r.argc, true);
        Function_SetCheckedVariants(r.name, r.checked, r.unchecked);
    }
    Function_Add("vertex_get_number", F_VertexGetNumber, 1, true);
    Function_Add("vertex_get_buffer_size", F_VertexGetBufferSize, 1, true);
    Function_Add("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2, true);
    Function_Add("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4, true);
    Function_Add("vertex_update_buffer_from_buffer", F_VertexUpdateBufferFromBuffer, -1, true);
    Function_Add("vertex_update_buffer_from_vertex", F_VertexUpdateBufferFromVertex, -1, true);
}
