#include "io/buffer_io.h"

#include "io/buffer.h"

void BufferWriter::Int(int type, int32_t v) {
    RValue r;
    RValue_InitInt32(&r, v);
    ok_ = buffer_->Write(type, &r) == 0 && ok_;
}
void BufferWriter::Number(int type, double v) {
    RValue r;
    RValue_InitReal(&r, v);
    ok_ = buffer_->Write(type, &r) == 0 && ok_;
}
void BufferWriter::S16(int16_t v) {
    Int(BUFFER_S16, v);
}
void BufferWriter::S32(int32_t v) {
    Int(BUFFER_S32, v);
}
void BufferWriter::U32(uint32_t v) {
    Number(BUFFER_U32, static_cast<double>(v));
}
void BufferWriter::F32(float v) {
    Number(BUFFER_F32, v);
}
void BufferWriter::F64(double v) {
    Number(BUFFER_F64, v);
}
void BufferWriter::String(const char* text) {
    ok_ = buffer_->WriteString(text) == 0 && ok_;
}

bool BufferReader::Read(int type, double* out) {
    *out = 0;
    if (failed_) return false;
    RValue r;
    RValue_InitUndefined(&r);
    if (buffer_->Read(type, &r) != 0) {
        Fail("it ends early");
        return false;
    }
    switch (r.kind & KIND_MASK) {
    case VALUE_INT32:
        *out = r.v32;
        break;
    case VALUE_INT64:
        *out = static_cast<double>(r.v64);
        break;
    default:
        *out = r.val;
        break;
    }
    return true;
}

int16_t BufferReader::S16() {
    double v;
    return Read(BUFFER_S16, &v) ? static_cast<int16_t>(v) : 0;
}
int32_t BufferReader::S32() {
    double v;
    return Read(BUFFER_S32, &v) ? static_cast<int32_t>(v) : 0;
}
uint32_t BufferReader::U32() {
    double v;
    return Read(BUFFER_U32, &v) ? static_cast<uint32_t>(v) : 0;
}
float BufferReader::F32() {
    double v;
    return Read(BUFFER_F32, &v) ? static_cast<float>(v) : 0.0f;
}
double BufferReader::F64() {
    double v;
    return Read(BUFFER_F64, &v) ? v : 0.0;
}

std::string BufferReader::String() {
    if (failed_) return std::string();
    RValue r;
    RValue_InitUndefined(&r);
    const bool read = buffer_->Read(BUFFER_STRING, &r) == 0;
    std::string text;
    if (read && (r.kind & KIND_MASK) == VALUE_STRING) {
        if (const char* chars = RValue_GetCString(&r)) text = chars;
    }
    RValue_Release(&r);
    // A text without its terminator reads to the end and leaves the position past it.
    if (!read || (buffer_->kind != BUFFER_WRAP && buffer_->position > buffer_->size))
        Fail(read ? "a text runs to its end" : "it ends early");
    return failed_ ? std::string() : text;
}

uint32_t BufferReader::Remaining() const {
    return buffer_->position < buffer_->size ? buffer_->size - buffer_->position : 0;
}

bool BufferReader::CheckCount(int32_t count, uint32_t minBytes, const char* what) {
    if (failed_) return false;
    if (count < 0 || static_cast<uint64_t>(count) * minBytes > Remaining()) {
        Fail(std::string("its ") + what + " count " + std::to_string(count) + " does not fit");
        return false;
    }
    return true;
}
