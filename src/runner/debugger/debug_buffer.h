// The data formats of the debugger's replies, written into byte buffers: values, variable lists,
// the instance record, the byte-code call stack, data-structure, buffer and texture views, the
// game-data packet, the paused and running game states and the side-file packet.
//
// Fields are little-endian; a "string" is a u32 length counting the terminating zero, the text and
// the zero, with "<null>" for a null text. Missing objects are never errors: each view writes its
// none marker and the reply stays well formed.
#pragma once

#include <cstdint>
#include <cstring>

#include "io/buffer.h"

class BRObjectBase;
class CInstance;
struct VMFrame;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the debugger's fields are written as the host stores them");

// Writes at a buffer's position, growing it by doubling (a reply buffer is a grow buffer with
// alignment 1). A buffer that cannot grow any further drops what does not fit and marks the writer.
class DebugWriter {
public:
    explicit DebugWriter(IBuffer* buffer) : buffer_(buffer) {}
    IBuffer* Buffer() const { return buffer_; }
    uint32_t Position() const { return buffer_->position; }
    bool Overflowed() const { return overflowed_; }

    void Raw(const void* bytes, uint32_t count) {
        if (count == 0 || !Reserve(count)) return;
        memcpy(buffer_->data + buffer_->position, bytes, count);
        buffer_->position += count;
        if (buffer_->position > buffer_->usedSize) buffer_->usedSize = buffer_->position;
    }
    template <typename T>
    void Put(T value) {
        Raw(&value, sizeof value);
    }
    void U8(uint8_t v) { Put(v); }
    void U16(uint16_t v) { Put(v); }
    void U32(uint32_t v) { Put(v); }
    void S32(int32_t v) { Put(v); }
    void U64(uint64_t v) { Put(v); }
    void F32(float v) { Put(v); }
    void F64(double v) { Put(v); }
    // A string field; null text is sent as "<null>".
    void String(const char* text);
    void String(const char* text, uint32_t length);
    // A word written earlier (a count or a length known only afterwards).
    void PatchU32(uint32_t at, uint32_t value) {
        if (static_cast<uint64_t>(at) + 4 <= buffer_->size) memcpy(buffer_->data + at, &value, 4);
    }
    void PatchU16(uint32_t at, uint16_t value) {
        if (static_cast<uint64_t>(at) + 2 <= buffer_->size) memcpy(buffer_->data + at, &value, 2);
    }
    uint32_t ReserveU32() {
        const uint32_t at = Position();
        U32(0);
        return at;
    }

private:
    bool Reserve(uint32_t count);

    IBuffer* buffer_;
    bool overflowed_ = false;
};

// A reply buffer: growable, alignment 1, 128 KB to start.
constexpr int32_t DEBUG_REPLY_INITIAL_SIZE = 128 * 1024;
constexpr uint32_t DEBUG_PACKET_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_NONE = 0xFFFFFFFFu;

// The paging rule of views: n elements and a start -> the first element sent and the count c.
// A negative start sends all when n is at most 50, else none; a start s sends n - s when that is at
// most 50, else 50 (none when s is past the end).
struct DebugPage {
    int32_t first;
    int32_t count;
};
DebugPage Debug_Page(int32_t total, int32_t start);

// --- values and variable lists ----------------------------------------------------------------------
// u32 kind word, then by the low 28 bits of it: f64 (number, bool), string, u64 raw payload (array,
// ptr, int64, ref), u64 address and s32 object kind (struct or method), s32 (int32); nothing else.
void DebugBuffer_WriteRValue(DebugWriter& w, const RValue* value);
void Debug_WriteString(IBuffer* buffer, const char* text);
// u32 count, then {string name, value} for the object and its prototype chain (the shared instance
// prototype and "[[Method]]" classes skipped); values other than undefined are read as members.
void DebugBuffer_WriteStructVars(DebugWriter& w, BRObjectBase* object, bool include);
// u32 count, then {s32 variable id, value} for the variables of a Locals object.
void DebugBuffer_WriteLocals(DebugWriter& w, BRObjectBase* locals, bool include);
// u32 count, then {s32 id, or -1 and the name once it is past the names the debugger knows, value}.
void DebugBuffer_WriteInstanceVars(DebugWriter& w, BRObjectBase* instance, bool include);
// The global object's variables from id 100000 (methods and containers skipped): s32 id - 100000, or
// -1 and the name for names the debugger does not know yet.
void DebugBuffer_WriteGlobals(DebugWriter& w, bool include);
// The variable ids the debugger knows by number: below this one (set by the game-data packet).
void Debug_SetKnownVariableLimit(int32_t limit);
int32_t Debug_KnownVariableLimit();

// The 13 groups of the instance record.
void DebugBuffer_WriteInstance(DebugWriter& w, CInstance* instance);
// u32 instance id, or 0xFFFFFFFF and the object as a kind-6 value (the unset kind word for none).
void DebugBuffer_WriteSelf(DebugWriter& w, BRObjectBase* object, bool checkLive);
// The byte-code call stack from a frame outward (0xFFFFFFFF without data).
void DebugBuffer_WriteCallStack(DebugWriter& w, const VMFrame* frame, bool withData);
// u32 count, then {u32 id, u32 object index} per instance of the current room.
void DebugBuffer_WriteInstanceList(DebugWriter& w, bool include);

// --- data structures, buffers, textures ---------------------------------------------------------------
constexpr int32_t DS_KIND_LIST = 0, DS_KIND_MAP = 1, DS_KIND_STACK = 2, DS_KIND_QUEUE = 3,
                  DS_KIND_PRIORITY = 4, DS_KIND_GRID = 5;
// u32 each: lists, stacks, maps, queues, priority queues, grids.
void DebugBuffer_WriteDsCounts(DebugWriter& w);
// The view of one structure from a start (0xFFFFFFFF when it does not exist).
void DebugBuffer_WriteDsView(DebugWriter& w, int32_t kind, int32_t index, int32_t start);
// Command 17: replaces one element -> whether it existed.
bool Debug_SetDsElement(int32_t kind, int32_t index, int32_t position, int32_t row, const RValue* value);
// The buffer view item of a buffer index and page.
void DebugBuffer_WriteBufferView(DebugWriter& w, int32_t index, uint32_t page);
// The texture view item of an id (a surface or a texture page).
void DebugBuffer_WriteTextureView(DebugWriter& w, int32_t id, bool surface);
// u32 page count, u32 surface count, the page indices, then {surface id, texture id} per surface.
void DebugBuffer_WriteTextureList(DebugWriter& w, bool include);

// --- whole packets ---------------------------------------------------------------------------------------
// Command 2's data after its header: VER_, 22, the OS code, then the seven tagged sections.
void DebugBuffer_WriteGameData(DebugWriter& w);
// Command 11's data: the paused or the running game state by the flags.
void DebugBuffer_WriteGameState(DebugWriter& w, int32_t flags, bool paused);
