// The binary form of a value in a byte buffer (saved instance and global-variable records):
//   kind                 u32
//   number, bool         f64
//   string               zero-terminated text (WriteString)
//   array                s32 length, then each element in this same form
//   ptr, int64, ref      u64 payload
//   int32                s32
//   every other kind     nothing after the kind
#pragma once

#include "runtime/value.h"

class IBuffer;

// Arrays nested deeper than this are refused when reading, and written as undefined when
// writing (which also ends an array that contains itself).
constexpr int VALUE_RECORD_MAX_DEPTH = 512;

// Appends the value's record at the buffer's position. False when a write failed (a fixed buffer
// ran out of room); the record is then incomplete.
bool RValue_Serialise(const RValue* v, IBuffer* buffer);

// Reads one record at the buffer's position into `v`, which holds nothing to release (it is
// overwritten as by an initialiser). Kinds read back as stored, with zero payloads for kinds that
// carry nothing (a struct comes back as kind 6 with a null pointer; unset stays unset); arrays come
// back with exactly the stored length and capacity. A damaged record (unknown kind, negative or
// impossible length, truncation, a string without terminator, nesting deeper than
// VALUE_RECORD_MAX_DEPTH) gives false, `v` undefined with nothing half-built left holding memory,
// and the reason in ValueRecord_LastError.
bool RValue_Deserialise(RValue* v, IBuffer* buffer);

// Why the calling thread's last RValue_Deserialise failed ("" after a success).
const char* ValueRecord_LastError();
