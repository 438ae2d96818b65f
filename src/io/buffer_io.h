// Typed writes and reads of records laid out value by value in a byte buffer (saved games), with
// the failure kept so a record is written or read as one run of calls and checked once at its end.
// Values go through the buffer's typed writes and reads, so the buffer's alignment applies.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;

class BufferWriter {
public:
    explicit BufferWriter(IBuffer* buffer) : buffer_(buffer) {}
    void S16(int16_t v);
    void S32(int32_t v);
    void U32(uint32_t v);
    void Flag(bool v) { S32(v ? 1 : 0); }
    void F32(float v);
    void F64(double v);
    // The text and its terminator; a null text as the buffer writes one (the character 0x04).
    void String(const char* text);
    // False once any write failed (the record is then incomplete).
    bool ok() const { return ok_; }

private:
    void Number(int type, double v);
    void Int(int type, int32_t v);
    IBuffer* buffer_;
    bool ok_ = true;
};

class BufferReader {
public:
    explicit BufferReader(IBuffer* buffer) : buffer_(buffer) {}
    int16_t S16();
    int32_t S32();
    uint32_t U32();
    // An s32 flag: any value other than 0 is true.
    bool Flag() { return S32() != 0; }
    float F32();
    double F64();
    // A text up to its terminator; a text that runs to the end of the buffer fails.
    std::string String();

    // The bytes left after the position (0 when it is past the end).
    uint32_t Remaining() const;
    // Fails a count that is negative or could not fit in what is left at minBytes per item.
    bool CheckCount(int32_t count, uint32_t minBytes, const char* what);

    IBuffer* buffer() const { return buffer_; }
    bool failed() const { return failed_; }
    // The first failure's reason ("" while none).
    const std::string& error() const { return error_; }
    void Fail(const std::string& why) {
        if (!failed_) error_ = why;
        failed_ = true;
    }

private:
    bool Read(int type, double* out);
    IBuffer* buffer_;
    bool failed_ = false;
    std::string error_;
};
