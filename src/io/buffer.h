// Byte buffers: the runner's general block of bytes with a size, an alignment, a kind, a read and
// write position and a used size. Typed values are stored little-endian.
//
// Invariants:
//   - usedSize <= size.
//   - data is the first multiple of the alignment inside rawBlock for a block the buffer
//     allocated itself (blockLength = size + alignment), rawBlock itself for an adopted block
//     (blockLength = size).
//   - alignment is a power of two from 1 to 1024.
//   - Kinds fixed, grow, fast and vertex may hold a position past the end after a seek (reads then
//     fail, writes fail or grow); a wrap buffer brings the position back in before every typed
//     read and write.
//   - alignPhase is 0 except in a wrap buffer, where it is the length of the stream that has
//     wrapped so far, modulo the alignment, so alignment stays continuous across wraps.
//
// The class takes no lock: script access runs on the main thread under the buffer table's lock;
// asynchronous savers and loaders hold asyncUseCount above zero while they use the buffer.
#pragma once

#include <cstdint>

#include "runtime/value.h"

enum BufferKind : int32_t {
    BUFFER_FIXED = 0,   // size never changes through writes; a write that does not fit fails
    BUFFER_GROW = 1,    // a write past the end enlarges the block
    BUFFER_WRAP = 2,    // positions and offsets wrap around the size
    BUFFER_FAST = 3,    // byte access without alignment; typed access only for u8
    BUFFER_VBUFFER = 4, // behaves as fixed; made from or for a vertex buffer
};

enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11, // the text and one zero byte
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13, // the text without a terminator; read and peeked as a string
};

constexpr uint32_t BUFFER_MAX_ALIGNMENT = 1024;
constexpr uint32_t BUFFER_MAX_SIZE = 0x7FFFFFFF;

// Byte size of a value type: 0 for the two string types and any number outside 1 to 13.
int BufferDataType_Size(int type);

// Set by the runner in live-wallpaper mode: buffers wipe their blocks before freeing them.
extern bool g_BufferWipeOnFree;

class IBuffer {
public:
    // Allocates size + alignment zero bytes; data is the first aligned address inside them. When
    // the allocation fails the buffer holds no block and its size is 0.
    IBuffer(int size, int kind, int alignment);
    // Adopts an existing block unchanged (not realigned); `owns` says whether it is freed here.
    IBuffer(void* block, int size, int kind, int alignment, bool owns);
    // No block, size 0, alignment 1, grow kind; filled later by Load or Base64Decode.
    IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // The operations in their table order; the slots noted between them come with files,
    // encodings, digests, copies, surfaces and compression.
    virtual ~IBuffer();
    // Aligned typed write at the position: 0; -1 for a bad type, a missing string or a grow
    // target above 0x7FFFFFFF; -2 when a fixed, fast or vertex buffer has no room.
    virtual int Write(int type, const RValue* value);
    // Copies `length` bytes at the position without aligning: 0; -4 for a type other than u8;
    // -2 when they do not fit (only a grow buffer grows; a wrap buffer does not wrap here).
    virtual int WriteRaw(int type, const void* bytes, int length);
    // Aligned typed read at the position: 0; -1 with the number -3 outside the buffer; -1 with
    // the number 0 for a bad type. `result` must hold a valid value; it is released first.
    virtual int Read(int type, RValue* result);
    // base 0 start, 1 relative, 2 end (a positive offset counts back); returns the new position.
    virtual int Seek(int base, int offset);
    // Typed read at an offset, no alignment, position unchanged. A negative offset or a value
    // that does not fit in a non-wrap buffer leaves `result` as the caller set it.
    virtual void Peek(int offset, int type, RValue* result);
    // Typed write at an offset, no alignment, position unchanged, never grows.
    virtual void Poke(int offset, int type, const RValue* value);
    // slots 7-13: Save, Load, Base64Encode, Base64Decode, MD5, SHA1, CRC32
    // New size, bytes kept up to the smaller size and zero after; a negative size or a failed
    // allocation changes nothing. The buffer owns the new block.
    virtual void Resize(int newSize);
    // slots 15-22: Copy, Fill, GetSurface, GetSurfaceDepth, SetSurface, SetSurfaceDepth,
    // Compress, Decompress

    // Untyped block access without alignment; both return the number of bytes moved.
    int ReadBytes(void* dest, int elementSize, int count);
    int WriteBytes(const void* src, int elementSize, int count);
    // A string read at the position as a new memory-manager block the caller frees, or null.
    char* ReadString();
    // Writes the text and its terminator (a null text is written as the one character 0x04);
    // returns Write's code.
    int WriteString(const char* text);

    // The record, in order.
    uint8_t* rawBlock;     // the memory the buffer holds, or null
    uint32_t blockLength;  // byte length of rawBlock
    uint8_t* data;         // the first byte of the buffer
    uint32_t size;         // usable bytes
    uint32_t alignment;    // power of two, 1 to 1024
    int32_t kind;          // BufferKind
    uint32_t position;     // the next byte to read or write
    uint32_t usedSize;     // one past the highest byte written so far
    uint32_t alignPhase;   // wrap buffers: wrapped stream length modulo the alignment
    RValue scratch;        // used only by ReadString and WriteString
    bool ownsBlock;        // the destructor and Resize release the block
    int32_t asyncUseCount; // asynchronous saves and loads still using the buffer

protected:
    // Moves the position to the next aligned place of the stream (kept also when the caller fails).
    void AlignPosition();
    // Wrap buffers: reduces a position at or past the end into the buffer, carrying the phase.
    void WrapPosition();
    void AdvanceWrapped(uint32_t count);
};

// Kinds fixed, grow, wrap and vertex.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// Kind fast: u8 only, never aligns.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    int Write(int type, const RValue* value) override;
    int Read(int type, RValue* result) override;
    void Peek(int offset, int type, RValue* result) override;
    void Poke(int offset, int type, const RValue* value) override;
};

// Copies count bytes (all of them for a negative count) of a block of srcLength bytes, from
// srcOffset, into a buffer at destOffset -> the destination offset after the last byte written,
// or -1 (no buffer or block, srcOffset past the block, an offset outside a non-wrapping
// destination, a destination of size 0). With mayGrow a grow buffer is enlarged to exactly the
// end of the copy; destWraps and srcWraps continue at byte 0 past the end of either side. The
// destination's used size rises to cover what was written.
int Buffer_CopyMemory(IBuffer* dest, const void* src, int srcLength, int srcOffset, int count, int destOffset,
                      bool mayGrow, bool destWraps, bool srcWraps);
