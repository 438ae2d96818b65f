#include "io/buffer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/half_float.h"
#include "base/memory_manager.h"
#include "runtime/arguments.h"
#include "runtime/conversions.h"
#include "runtime/string_record.h"

bool g_BufferWipeOnFree = false;

// ---------------------------------------------------------------------------------------------
// Values are converted by the runtime's argument readers (the value is argument 0 of the reader),
// whose type errors apply: a string converts as a number only when it begins with a digit ("-5"
// also for the float reader); any other string raises the reader's error (0 is stored when errors are
// suppressed).
namespace {

void StoreLE(uint8_t* out, uint64_t bits, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}
uint64_t LoadLE(const uint8_t* in, int count) {
    uint64_t bits = 0;
    for (int i = 0; i < count; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    return bits;
}

// A value turned into the bytes a type stores: small values in `local`, texts in place.
struct EncodedValue {
    uint8_t local[8];
    const uint8_t* bytes;
    uint64_t length;
};

// False for a type outside 1 to 13 or a string type whose value gives no text.
bool EncodeValue(int type, const RValue* value, EncodedValue* out) {
    out->bytes = out->local;
    out->length = static_cast<uint64_t>(BufferDataType_Size(type));
    uint64_t bits = 0;
    switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_S16:
    case BUFFER_S32:
        bits = static_cast<uint32_t>(Arg_GetInt32(value, 0));
        break;
    case BUFFER_U16:
    case BUFFER_U32:
        bits = Arg_GetUInt32(value, 0);
        break;
    case BUFFER_F16:
        bits = FloatToHalf(Arg_GetReal(value, 0));
        break;
    case BUFFER_F32: {
        float f = Arg_GetFloat(value, 0);
        uint32_t b;
        memcpy(&b, &f, sizeof b);
        bits = b;
        break;
    }
    case BUFFER_F64: {
        double d = Arg_GetReal(value, 0);
        memcpy(&bits, &d, sizeof bits);
        break;
    }
    case BUFFER_BOOL:
        bits = Arg_GetBool(value, 0) ? 1 : 0;
        break;
    case BUFFER_U64:
        bits = static_cast<uint64_t>(RValue_ToInt64(value));
        break;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        const char* text = Arg_GetString(value, 0);
        if (text == nullptr) return false;
        out->bytes = reinterpret_cast<const uint8_t*>(text);
        out->length = strlen(text) + (type == BUFFER_STRING ? 1 : 0);
        return true;
    }
    default:
        return false;
    }
    StoreLE(out->local, bits, static_cast<int>(out->length));
    return true;
}

// Sets `result` (already released) from the stored bytes of a fixed-size type.
void DecodeValue(int type, const uint8_t* bytes, RValue* result) {
    uint64_t bits = LoadLE(bytes, BufferDataType_Size(type));
    switch (type) {
    case BUFFER_U8:
        RValue_InitInt32(result, static_cast<uint8_t>(bits));
        break;
    case BUFFER_S8:
        RValue_InitInt32(result, static_cast<int8_t>(bits));
        break;
    case BUFFER_U16:
        RValue_InitInt32(result, static_cast<uint16_t>(bits));
        break;
    case BUFFER_S16:
        RValue_InitInt32(result, static_cast<int16_t>(bits));
        break;
    case BUFFER_U32:
        RValue_InitInt64(result, static_cast<uint32_t>(bits));
        break;
    case BUFFER_S32:
        RValue_InitInt32(result, static_cast<int32_t>(bits));
        break;
    case BUFFER_F16: {
        uint32_t single = HalfToFloat(static_cast<uint16_t>(bits));
        float f;
        memcpy(&f, &single, sizeof f);
        RValue_InitReal(result, f);
    } break;
    case BUFFER_F32: {
        uint32_t b = static_cast<uint32_t>(bits);
        float f;
        memcpy(&f, &b, sizeof f);
        RValue_InitReal(result, f);
        break;
    }
    case BUFFER_F64: {
        double d;
        memcpy(&d, &bits, sizeof d);
        RValue_InitReal(result, d);
        break;
    }
    case BUFFER_BOOL:
        RValue_InitInt32(result, static_cast<uint8_t>(bits));
        break;
    case BUFFER_U64:
        RValue_InitInt64(result, static_cast<int64_t>(bits));
        break;
    default:
        RValue_InitReal(result, 0.0);
        break;
    }
}

// The string from `start` up to the first zero byte or `end`.
void SetStringUpTo(RValue* result, const uint8_t* start, const uint8_t* end, uint32_t* textLength) {
    uint32_t length = 0;
    if (start < end) {
        const void* zero = memchr(start, 0, static_cast<size_t>(end - start));
        length = static_cast<uint32_t>((zero ? static_cast<const uint8_t*>(zero) : end) - start);
    }
    RValue_SetStringLength(result, length > 0 ? reinterpret_cast<const char*>(start) : "", length);
    if (textLength) *textLength = length;
}

void SetNumber(RValue* v, double d) {
    RValue_Release(v);
    RValue_InitReal(v, d);
}

bool IsStringType(int type) {
    return type == BUFFER_STRING || type == BUFFER_TEXT;
}
bool IsValidType(int type) {
    return type >= BUFFER_U8 && type <= BUFFER_TEXT;
}

uint32_t AlignmentFor(int requested) {
    uint32_t a = 1;
    while (static_cast<int64_t>(a) < requested) a <<= 1;
    return a > BUFFER_MAX_ALIGNMENT ? BUFFER_MAX_ALIGNMENT : a;
}

uint8_t* FirstAligned(uint8_t* block, uint32_t alignment) {
    uintptr_t p = reinterpret_cast<uintptr_t>(block);
    return block + ((alignment - (p & (alignment - 1))) & (alignment - 1));
}

} // namespace

int BufferDataType_Size(int type) {
    static const int sizes[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    return IsValidType(type) ? sizes[type] : 0;
}

// ---------------------------------------------------------------------------------------------
// Construction

IBuffer::IBuffer(int requestedSize, int bufferKind, int requestedAlignment)
    : rawBlock(nullptr), blockLength(0), data(nullptr), size(0), alignment(AlignmentFor(requestedAlignment)),
      kind(bufferKind), position(0), usedSize(0), alignPhase(0), ownsBlock(true), asyncUseCount(0) {
    RValue_InitReal(&scratch, 0.0);
    scratch.flags = 0;
    uint32_t wanted = requestedSize > 0 ? static_cast<uint32_t>(requestedSize) : 0;
    rawBlock = static_cast<uint8_t*>(MemMgr_Alloc(static_cast<uint64_t>(wanted) + alignment));
    if (rawBlock != nullptr) {
        blockLength = wanted + alignment;
        data = FirstAligned(rawBlock, alignment);
        size = wanted;
    }
}

IBuffer::IBuffer(void* block, int blockSize, int bufferKind, int requestedAlignment, bool owns)
    : rawBlock(static_cast<uint8_t*>(block)),
      blockLength(blockSize > 0 ? static_cast<uint32_t>(blockSize) : 0), data(static_cast<uint8_t*>(block)),
      size(blockLength), alignment(AlignmentFor(requestedAlignment)), kind(bufferKind), position(0),
      usedSize(0), alignPhase(0), ownsBlock(owns), asyncUseCount(0) {
    RValue_InitReal(&scratch, 0.0);
    scratch.flags = 0;
}

IBuffer::IBuffer()
    : rawBlock(nullptr), blockLength(0), data(nullptr), size(0), alignment(1), kind(BUFFER_GROW), position(0),
      usedSize(0), alignPhase(0), ownsBlock(true), asyncUseCount(0) {
    RValue_InitReal(&scratch, 0.0);
    scratch.flags = 0;
}

IBuffer::~IBuffer() {
    if (ownsBlock && rawBlock != nullptr) {
        if (g_BufferWipeOnFree) memset(rawBlock, 0, blockLength);
        MemMgr_Free(rawBlock);
    }
    RValue_Release(&scratch);
    rawBlock = nullptr;
    data = nullptr;
    blockLength = 0;
    size = 0;
    usedSize = 0;
}

// ---------------------------------------------------------------------------------------------
// Position helpers

void IBuffer::AlignPosition() {
    uint64_t a = alignment;
    uint64_t aligned = ((static_cast<uint64_t>(position) + alignPhase + a - 1) & ~(a - 1)) - alignPhase;
    // A position already near the top of the 32-bit range stays past any end instead of wrapping to 0.
    position = aligned > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(aligned);
}

// Each pass over the end takes the size off the position and adds it to the wrapped stream.
void IBuffer::WrapPosition() {
    if (size == 0 || position < size) return;
    uint32_t passes = position / size;
    position -= passes * size;
    alignPhase = static_cast<uint32_t>((alignPhase + (passes % alignment) * (size % alignment)) % alignment);
}

// Wrap buffers: moves the position on by `count` bytes that were just stored or read in place.
void IBuffer::AdvanceWrapped(uint32_t count) {
    uint64_t p = static_cast<uint64_t>(position) + count;
    position = static_cast<uint32_t>(p % size);
    uint64_t passes = p / size;
    alignPhase = static_cast<uint32_t>((alignPhase + (passes % alignment) * (size % alignment)) % alignment);
}

// ---------------------------------------------------------------------------------------------
// Typed access

int IBuffer::Write(int type, const RValue* value) {
    AlignPosition();
    if (position >= size) {
        if (kind == BUFFER_WRAP) {
            if (size == 0) return -2;
            WrapPosition();
        } else if (kind != BUFFER_GROW) {
            return -2;
        }
    }
    EncodedValue encoded;
    if (!EncodeValue(type, value, &encoded)) return -1;
    uint64_t end = static_cast<uint64_t>(position) + encoded.length;
    if (end > size) {
        if (kind == BUFFER_GROW) {
            if (end > BUFFER_MAX_SIZE) return -1;
            uint64_t newSize = size != 0 ? size : 4;
            while (newSize < end) newSize *= 2;
            if (newSize > BUFFER_MAX_SIZE) newSize = BUFFER_MAX_SIZE;
            Resize(static_cast<int>(newSize));
            if (end > size) return -1; // the block could not be enlarged
        } else if (kind != BUFFER_WRAP) {
            return -2;
        }
    }
    if (kind == BUFFER_WRAP) {
        // Byte by byte in effect: the value continues at byte 0 (as often as it needs).
        const uint8_t* src = encoded.bytes;
        uint64_t left = encoded.length;
        while (left > 0) {
            uint32_t piece = static_cast<uint32_t>(left < size - position ? left : size - position);
            memcpy(data + position, src, piece);
            src += piece;
            left -= piece;
            AdvanceWrapped(piece);
        }
    } else {
        if (encoded.length > 0) memcpy(data + position, encoded.bytes, encoded.length);
        position = static_cast<uint32_t>(end);
    }
    if (position > usedSize) usedSize = position < size ? position : size;
    return 0;
}

int IBuffer::WriteRaw(int type, const void* bytes, int length) {
    if (type != BUFFER_U8) return -4;
    if (length < 0 || (bytes == nullptr && length > 0)) return -1;
    uint64_t end = static_cast<uint64_t>(position) + static_cast<uint32_t>(length);
    if (end > size) {
        if (kind != BUFFER_GROW || end > BUFFER_MAX_SIZE) return -2;
        uint64_t doubled = static_cast<uint64_t>(size) * 2;
        Resize(
            static_cast<int>(doubled > end ? (doubled > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : doubled) : end));
        if (end > size) return -2;
    }
    if (length > 0) memcpy(data + position, bytes, static_cast<size_t>(length));
    position = static_cast<uint32_t>(end);
    if (position > usedSize) usedSize = position < size ? position : size;
    return 0;
}

int IBuffer::Read(int type, RValue* result) {
    SetNumber(result, 0.0);
    AlignPosition();
    if (position >= size) {
        if (kind != BUFFER_WRAP || size == 0) {
            result->val = -3.0;
            return -1;
        }
        WrapPosition();
    }
    if (IsStringType(type)) {
        // Strings never wrap: they end at the first zero byte or at the end of the buffer.
        uint32_t length = 0;
        SetStringUpTo(result, data + position, data + size, &length);
        position += length + 1;
        return 0;
    }
    if (!IsValidType(type)) return -1;
    uint32_t valueSize = static_cast<uint32_t>(BufferDataType_Size(type));
    uint8_t bytes[8];
    if (kind == BUFFER_WRAP) {
        for (uint32_t i = 0; i < valueSize; ++i) {
            bytes[i] = data[position];
            AdvanceWrapped(1);
        }
    } else {
        if (static_cast<uint64_t>(position) + valueSize > size) {
            result->val = -3.0;
            return -1;
        }
        memcpy(bytes, data + position, valueSize);
        position += valueSize;
    }
    DecodeValue(type, bytes, result);
    return 0;
}

int IBuffer::Seek(int base, int offset) {
    switch (base) {
    case 0:
        position = offset > 0 ? static_cast<uint32_t>(offset) : 0;
        alignPhase = 0;
        break;
    case 1: {
        int64_t p = static_cast<int64_t>(position) + offset;
        if (kind == BUFFER_WRAP) {
            if (size == 0) {
                position = 0;
                break;
            }
            // Each pass over the end adds the size to the wrapped stream; each pass back over the
            // start takes it off again.
            uint32_t step = size % alignment;
            if (p < 0) {
                uint64_t passes = (static_cast<uint64_t>(-p) + size - 1) / size;
                p += static_cast<int64_t>(passes * size);
                uint32_t back = static_cast<uint32_t>(((passes % alignment) * step) % alignment);
                alignPhase = (alignment + alignPhase - back) % alignment;
            } else if (p >= static_cast<int64_t>(size)) {
                uint64_t passes = static_cast<uint64_t>(p) / size;
                p -= static_cast<int64_t>(passes * size);
                alignPhase = static_cast<uint32_t>((alignPhase + (passes % alignment) * step) % alignment);
            }
            position = static_cast<uint32_t>(p);
        } else {
            position = p < 0 ? 0 : (p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p));
        }
        break;
    }
    case 2: {
        uint32_t back = offset > 0 ? static_cast<uint32_t>(offset) : 0;
        position = size - (back < size ? back : size);
        alignPhase = 0;
        break;
    }
    default:
        break;
    }
    return static_cast<int>(position);
}

void IBuffer::Peek(int offset, int type, RValue* result) {
    if (offset < 0) return;
    if (!IsValidType(type)) {
        SetNumber(result, 0.0);
        return;
    }
    uint32_t at = static_cast<uint32_t>(offset);
    uint32_t valueSize = static_cast<uint32_t>(BufferDataType_Size(type));
    if (kind == BUFFER_WRAP) {
        if (size == 0) return;
        at %= size;
    } else if (static_cast<uint64_t>(at) + valueSize > size) {
        return;
    }
    RValue_Release(result);
    if (IsStringType(type)) {
        SetStringUpTo(result, data + at, data + size, nullptr);
        return;
    }
    uint8_t bytes[8];
    for (uint32_t i = 0; i < valueSize; ++i) bytes[i] = data[(at + i) % size];
    DecodeValue(type, bytes, result);
}

void IBuffer::Poke(int offset, int type, const RValue* value) {
    if (offset < 0 || !IsValidType(type)) return;
    EncodedValue encoded;
    if (!EncodeValue(type, value, &encoded)) return;
    uint32_t at = static_cast<uint32_t>(offset);
    if (kind == BUFFER_WRAP) {
        if (size == 0) return;
        at %= size;
        for (uint64_t i = 0; i < encoded.length; ++i) data[(at + i) % size] = encoded.bytes[i];
    } else {
        if (static_cast<uint64_t>(at) + encoded.length > size) return;
        if (encoded.length > 0) memcpy(data + at, encoded.bytes, encoded.length);
    }
    uint64_t end = static_cast<uint64_t>(at) + encoded.length;
    if (end > usedSize) usedSize = static_cast<uint32_t>(end < size ? end : size);
}

// ---------------------------------------------------------------------------------------------
// Size

void IBuffer::Resize(int newSize) {
    if (newSize < 0) return;
    uint32_t wanted = static_cast<uint32_t>(newSize);
    auto* block = static_cast<uint8_t*>(MemMgr_Alloc(static_cast<uint64_t>(wanted) + alignment));
    if (block == nullptr) return;
    uint8_t* newData = FirstAligned(block, alignment);
    uint32_t keep = size < wanted ? size : wanted;
    if (keep > 0) memcpy(newData, data, keep); // the rest is already zero
    if (ownsBlock && rawBlock != nullptr) MemMgr_Free(rawBlock);
    rawBlock = block;
    data = newData;
    ownsBlock = true;
    blockLength = wanted + alignment;
    size = wanted;
    if (position >= size) {
        position = 0;
        alignPhase = 0;
    }
    uint32_t used = usedSize > position ? usedSize : position;
    usedSize = used < size ? used : size;
}

// ---------------------------------------------------------------------------------------------
// Untyped access and strings

namespace {
// elementSize x count as a byte total, at most 0x7FFFFFFF; 0 when not positive.
uint32_t ByteTotal(int elementSize, int count) {
    int64_t total = static_cast<int64_t>(elementSize) * count;
    if (total <= 0) return 0;
    return total > BUFFER_MAX_SIZE ? BUFFER_MAX_SIZE : static_cast<uint32_t>(total);
}
} // namespace

int IBuffer::ReadBytes(void* dest, int elementSize, int count) {
    uint32_t total = ByteTotal(elementSize, count);
    if (dest == nullptr || total == 0) return 0;
    auto* out = static_cast<uint8_t*>(dest);
    if (kind == BUFFER_WRAP) {
        if (size == 0) return 0;
        WrapPosition();
        uint32_t left = total;
        while (left > 0) {
            uint32_t piece = left < size - position ? left : size - position;
            memcpy(out, data + position, piece);
            out += piece;
            left -= piece;
            AdvanceWrapped(piece);
        }
        return static_cast<int>(total);
    }
    if (position >= size) return 0;
    if (total > size - position) total = size - position;
    memcpy(out, data + position, total);
    position += total;
    return static_cast<int>(total);
}

int IBuffer::WriteBytes(const void* src, int elementSize, int count) {
    uint32_t total = ByteTotal(elementSize, count);
    if (total == 0) {
        if (position > usedSize) usedSize = position < size ? position : size;
        return 0;
    }
    if (src == nullptr) return 0;
    const auto* in = static_cast<const uint8_t*>(src);
    if (kind == BUFFER_GROW) {
        uint64_t end = static_cast<uint64_t>(position) + total;
        if (end > size) {
            if (end > BUFFER_MAX_SIZE) return 0;
            Resize(static_cast<int>(end));
            if (end > size) return 0;
        }
        memcpy(data + position, in, total);
        position += total;
    } else if (kind == BUFFER_WRAP) {
        if (size == 0) return 0;
        WrapPosition();
        uint32_t left = total;
        while (left > 0) {
            uint32_t piece = left < size - position ? left : size - position;
            memcpy(data + position, in, piece);
            in += piece;
            left -= piece;
            AdvanceWrapped(piece);
        }
    } else {
        if (size == 0 || position >= size) return 0;
        if (total > size - position) total = size - position;
        memcpy(data + position, in, total);
        position += total;
    }
    if (position > usedSize) usedSize = position < size ? position : size;
    return static_cast<int>(total);
}

char* IBuffer::ReadString() {
    Read(BUFFER_STRING, &scratch);
    char* copy = nullptr;
    if (scratch.kind == VALUE_STRING && scratch.pString != nullptr && scratch.pString->text != nullptr) {
        size_t length = RefString_Length(scratch.pString);
        copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
        memcpy(copy, scratch.pString->text, length);
        copy[length] = '\0';
    }
    RValue_Release(&scratch);
    RValue_InitUndefined(&scratch);
    return copy;
}

int IBuffer::WriteString(const char* text) {
    RValue_SetString(&scratch, text != nullptr ? text : "\x04");
    int result = Write(BUFFER_STRING, &scratch);
    RValue_Release(&scratch);
    RValue_InitUndefined(&scratch);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Buffer_Fast: u8 only, never aligns.

int Buffer_Fast::Write(int type, const RValue* value) {
    if (type != BUFFER_U8) return -4;
    if (position >= size) return -2;
    if (position + 1 > usedSize) usedSize = position + 1;
    data[position++] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
    return 0;
}

int Buffer_Fast::Read(int type, RValue* result) {
    SetNumber(result, 0.0);
    if (type != BUFFER_U8) return -4;
    if (position >= size) return -2;
    result->val = data[position++];
    return 0;
}

void Buffer_Fast::Peek(int offset, int type, RValue* result) {
    double byte = 0.0;
    if (type == BUFFER_U8 && offset >= 0 && static_cast<uint32_t>(offset) < size) byte = data[offset];
    SetNumber(result, byte);
}

void Buffer_Fast::Poke(int offset, int type, const RValue* value) {
    if (type != BUFFER_U8 || offset < 0 || static_cast<uint32_t>(offset) >= size) return;
    if (static_cast<uint32_t>(offset) + 1 > usedSize) usedSize = static_cast<uint32_t>(offset) + 1;
    data[offset] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
}
