#include "io/buffer_table.h"

#include <mutex>
#include <vector>

#include "io/buffer.h"
#include "platform/sync.h"
#include "runtime/error_report.h"

namespace {

// A slot is reserved (marked taken) when it is handed out, so two creators never share one.
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(uintptr_t{1});

std::vector<IBuffer*>& Table() {
    static auto* table = new std::vector<IBuffer*>(); // lives for the process
    return *table;
}

Mutex& AllocMutex() {
    static Mutex* mutex = new Mutex("Buffer_Alloc"); // lives for the process
    return *mutex;
}

int32_t AllocSlot() {
    std::lock_guard<Mutex> lock(AllocMutex());
    auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = kReserved;
            return static_cast<int32_t>(i);
        }
    }
    const size_t first = table.size();
    table.resize(first == 0 ? 32 : first * 2, nullptr);
    table[first] = kReserved;
    return static_cast<int32_t>(first);
}

} // namespace

int32_t BufferManager_CreateBuffer(int32_t size, int32_t kind, int32_t alignment) {
    if (kind < BUFFER_FIXED || kind > BUFFER_VBUFFER) {
        ReportRuntimeError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                           "buffer_fast, buffer_vbuffer");
        return -1;
    }
    const int32_t index = AllocSlot();
    IBuffer* buffer = kind == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(size, kind, alignment))
                                          : new Buffer_Standard(size, kind, alignment);
    std::lock_guard<Mutex> lock(AllocMutex());
    Table()[static_cast<size_t>(index)] = buffer;
    return index;
}

IBuffer* GetIBuffer(int32_t index) {
    std::lock_guard<Mutex> lock(AllocMutex());
    auto& table = Table();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    IBuffer* buffer = table[static_cast<size_t>(index)];
    return buffer == kReserved ? nullptr : buffer;
}

int32_t Buffer_WriteBytes(int32_t index, const void* bytes, int32_t count) {
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer) {
        ReportRuntimeError("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteBytes(bytes, 1, count);
}

void FreeBuffer(int32_t index) {
    std::lock_guard<Mutex> lock(AllocMutex());
    auto& table = Table();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return;
    IBuffer*& slot = table[static_cast<size_t>(index)];
    if (slot && slot != kReserved) delete slot;
    slot = nullptr;
}

void Buffer_FreeAll() {
    std::lock_guard<Mutex> lock(AllocMutex());
    for (IBuffer*& slot : Table()) {
        if (slot && slot != kReserved) delete slot;
        slot = nullptr;
    }
}

int32_t Buffer_LiveCount() {
    std::lock_guard<Mutex> lock(AllocMutex());
    int32_t n = 0;
    for (IBuffer* slot : Table()) n += slot && slot != kReserved;
    return n;
}
