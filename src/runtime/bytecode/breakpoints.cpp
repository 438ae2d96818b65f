// The breakpoint table: 256 entries of {saved word, address, condition}. The debugger link fills and
// empties it between instructions (inside its poll and pause loop); the debug loop reads it.
//
// The addresses come from the remote debugger, so an entry is made only for a 4-aligned instruction
// start inside the code of a live code entry: the break word is then written into byte code and
// nowhere else.
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/code_entry.h"

VMStepRequest g_VMStep;
VMDebugServices g_VMDebugServices;

namespace {

VMBreakpoint g_Table[VM_BREAKPOINT_COUNT];
bool g_Initialised = false;
bool g_Written = false; // break words are in the code
bool g_Suspended = false;

void FreeEntry(VMBreakpoint* entry) {
    MemMgr_Free(entry->condition);
    *entry = VMBreakpoint{0, VM_BREAKPOINT_FREE, 0, nullptr};
}

void InitOnce() {
    if (g_Initialised) return;
    for (VMBreakpoint& entry : g_Table) entry = VMBreakpoint{0, VM_BREAKPOINT_FREE, 0, nullptr};
    g_Initialised = true;
}

uint32_t* WordAt(uint64_t address) {
    return reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(address));
}

VMBreakpoint* Find(uint64_t address) {
    InitOnce();
    if (address == VM_BREAKPOINT_FREE) return nullptr;
    for (VMBreakpoint& entry : g_Table)
        if (entry.address == address) return &entry;
    return nullptr;
}

} // namespace

void VM_ResetBreakpoints() {
    InitOnce();
    if (g_Written) Debug_ClearBreakpoints();
    VM_ForgetBreakpoints();
}

void VM_ForgetBreakpoints() {
    InitOnce();
    for (VMBreakpoint& entry : g_Table) FreeEntry(&entry);
    g_Written = false;
}

namespace {

// Whether the offset starts an instruction of a block, walking its instructions from the start.
bool StartsInstruction(const uint8_t* block, int32_t length, int64_t offset) {
    for (int64_t o = 0; o < length;) {
        if (o == offset) return true;
        if (o > offset) return false;
        const uint32_t word = VM_OriginalWord(block + o);
        o += 4 + ((word & VM_WORD_HAS_OPERAND) ? VM_OperandSize(word) : 0);
    }
    return false;
}

} // namespace

bool VM_IsInstructionAddress(uint64_t address) {
    if (address == 0 || (address & 3)) return false;
    // The CODE records of the data file, with or without an entry made for them.
    for (int32_t i = 0; i < Code_RecordCount(); ++i) {
        const uint32_t* block = nullptr;
        int32_t length = 0;
        if (!Code_RecordCode(i, &block, &length) || length <= 0) continue;
        const auto start = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
        if (address < start || address >= start + static_cast<uint64_t>(length)) continue;
        if (StartsInstruction(reinterpret_cast<const uint8_t*>(block), length,
                              static_cast<int64_t>(address - start)))
            return true;
    }
    // Code buffers of entries made otherwise.
    for (CCode* code = Code_FirstEntry(); code; code = code->m_next) {
        VMBuffer* buffer = code->m_code;
        if (!buffer || !buffer->m_code || buffer->m_size <= 0) continue;
        const auto start = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer->m_code));
        if (address < start || address >= start + static_cast<uint64_t>(buffer->m_size)) continue;
        const int64_t offset = static_cast<int64_t>(address - start);
        if (!buffer->BuildDispatch()) continue;
        if (buffer->m_offsetMap[offset / 4] >= 0) return true;
    }
    return false;
}

bool Debug_AddBreakpoint(uint64_t address, const uint8_t* condition, int32_t conditionLength) {
    InitOnce();
    if (Find(address)) return false; // the first entry stays
    if (!VM_IsInstructionAddress(address)) return false;
    VMBreakpoint* slot = nullptr;
    for (VMBreakpoint& entry : g_Table) {
        if (entry.address == VM_BREAKPOINT_FREE) {
            slot = &entry;
            break;
        }
    }
    if (!slot) return false;
    // The word the program has there: the address is not in the table, so it holds no break word.
    slot->savedWord = *WordAt(address);
    slot->address = address;
    slot->conditionLength = 0;
    slot->condition = nullptr;
    if (condition && conditionLength > 0) {
        slot->condition = static_cast<uint8_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(conditionLength)));
        memcpy(slot->condition, condition, static_cast<size_t>(conditionLength));
        slot->conditionLength = conditionLength;
    }
    if (g_Written && !g_Suspended) *WordAt(address) = VM_BREAK_WORD;
    return true;
}

void Debug_RemoveBreakpoint(uint64_t address) {
    VMBreakpoint* entry = Find(address);
    if (!entry) return;
    if (g_Written) *WordAt(entry->address) = entry->savedWord;
    FreeEntry(entry);
}

void Debug_SetBreakpoints() {
    InitOnce();
    if (g_Suspended) return;
    for (VMBreakpoint& entry : g_Table)
        if (entry.address != VM_BREAKPOINT_FREE) *WordAt(entry.address) = VM_BREAK_WORD;
    g_Written = true;
}

void Debug_ClearBreakpoints() {
    InitOnce();
    for (int32_t i = VM_BREAKPOINT_COUNT - 1; i >= 0; --i) {
        const VMBreakpoint& entry = g_Table[i];
        if (entry.address != VM_BREAKPOINT_FREE) *WordAt(entry.address) = entry.savedWord;
    }
    g_Written = false;
}

bool VM_BreakWordsWritten() {
    return g_Written;
}

void VM_SetBreakpointsSuspended(bool suspended) {
    g_Suspended = suspended;
}

bool VM_BreakpointsSuspended() {
    return g_Suspended;
}

const VMBreakpoint* VM_Breakpoint(int32_t index) {
    InitOnce();
    return index >= 0 && index < VM_BREAKPOINT_COUNT ? &g_Table[index] : nullptr;
}

const VMBreakpoint* VM_FindBreakpoint(uint64_t address) {
    return Find(address);
}

uint32_t VM_OriginalWord(const uint8_t* at) {
    const uint32_t word = VM_LoadAs<uint32_t>(at);
    if (word != VM_BREAK_WORD || !g_Written) return word;
    const VMBreakpoint* entry = Find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at)));
    return entry ? entry->savedWord : word;
}

bool VM_DebuggerConnected() {
    return g_VMDebugServices.connected && g_VMDebugServices.connected();
}
