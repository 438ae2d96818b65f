// A packet from the debugger read field by field. Every read stays inside the packet: a read past
// its end fails, returns zero and marks the request short, and every later read fails too, so a
// cut-off or inconsistent packet is recognised once it has been read and is then ignored whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class DebugRequest {
public:
    DebugRequest(const uint8_t* data, uint32_t length) : data_(data), length_(length) {}

    bool Failed() const { return failed_; }
    uint32_t Position() const { return position_; }
    uint32_t Remaining() const { return failed_ ? 0 : length_ - position_; }
    void Fail() { failed_ = true; }

    uint32_t U32() { return Read<uint32_t>(); }
    int32_t S32() { return Read<int32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    double F64() { return Read<double>(); }
    // The next `count` bytes in place, or null (the request fails) when fewer remain.
    const uint8_t* Bytes(uint32_t count) {
        if (failed_ || count > length_ - position_) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* at = data_ + position_;
        position_ += count;
        return at;
    }
    // A string field: u32 length counting the terminating zero, then the text and the zero. A
    // length of 0, or a last byte that is not 0, makes the request fail.
    bool String(std::string* out) {
        const uint32_t length = U32();
        const uint8_t* text = Bytes(length);
        if (!text || length == 0 || text[length - 1] != 0) {
            failed_ = true;
            out->clear();
            return false;
        }
        out->assign(reinterpret_cast<const char*>(text), length - 1);
        return true;
    }
    // A count of items of at least `itemSize` bytes each: counts that cannot fit in what remains fail
    // at once (a forged count allocates nothing).
    uint32_t Count(uint32_t itemSize) {
        const uint32_t count = U32();
        if (!failed_ && itemSize > 0 && count > Remaining() / itemSize) failed_ = true;
        return failed_ ? 0 : count;
    }

private:
    template <typename T>
    T Read() {
        const uint8_t* at = Bytes(sizeof(T));
        T value{};
        if (at) memcpy(&value, at, sizeof(T));
        return value;
    }

    const uint8_t* data_;
    uint32_t length_;
    uint32_t position_ = 0;
    bool failed_ = false;
};
