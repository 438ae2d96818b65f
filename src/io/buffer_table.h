// The buffer table: every buffer that scripts and other subsystems reach by index.
//
// LEAST(io): the table with creation, lookup and freeing, and its slot lock "Buffer_Alloc"; the
// buffer built-ins and CreateBufferFromMemory come with the buffer table itself. A new buffer
// takes the first empty slot; the table grows to 32 slots, then doubles.
#pragma once

#include <cstdint>

class IBuffer;

// A new buffer that owns its memory (Buffer_Fast for kind 3, else Buffer_Standard) -> its index.
// A kind outside 0 to 4 raises "Unknown buffer type, ..." and gives -1.
int32_t BufferManager_CreateBuffer(int32_t size, int32_t kind, int32_t alignment);
// The buffer of an index, or null (outside the table or an empty slot).
IBuffer* GetIBuffer(int32_t index);
// Writes count bytes at the position of the buffer of an index (IBuffer::WriteBytes: a grow
// buffer grows, a wrap buffer wraps, a fixed one takes what fits) -> the bytes written; an index
// without a buffer raises "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteBytes(int32_t index, const void* bytes, int32_t count);
// Deletes the buffer of the slot, if any (the in-use count is not consulted).
void FreeBuffer(int32_t index);
// Deletes every buffer (shut-down, game change).
void Buffer_FreeAll();
int32_t Buffer_LiveCount();
