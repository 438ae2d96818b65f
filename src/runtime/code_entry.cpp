#include "runtime/code_entry.h"

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/compiled_code.h"
#include "runtime/debug_info.h"
#include "runtime/error_report.h"

bool g_CodeExecution = true;

bool g_CompiledMode = true;
RValue* g_CurrentArguments = nullptr;
int32_t g_CurrentArgumentCount = 0;

namespace {

CodeRecords g_Records;
const CompiledFunctionEntry* g_CompiledRows = nullptr;
int32_t g_CompiledRowCount = 0;

CCode** g_CodeTable = nullptr;
int32_t g_CodeTableCount = 0;
int32_t g_CodeTableCapacity = 0;

CCode* g_FirstCode = nullptr;
int32_t g_CodeCount = 0;

uint32_t U32At(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
uint16_t U16At(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

bool StartsWith(const char* name, const char* prefix) {
    return strncmp(name, prefix, strlen(prefix)) == 0;
}

} // namespace

void Code_SetRecords(const CodeRecords& records) {
    g_Records = records;
    VMBuffer_ForgetPrepared();
}

void Code_SetCompiledFunctions(const CompiledFunctionEntry* rows, int32_t count) {
    g_CompiledRows = rows;
    g_CompiledRowCount = rows ? count : 0;
}

int32_t Code_RecordCount() {
    return g_CompiledMode ? g_CompiledRowCount : g_Records.count;
}

bool Code_RecordCode(int32_t index, const uint32_t** code, int32_t* length) {
    if (g_CompiledMode || index < 0 || index >= g_Records.count) return false;
    const uint8_t* record = g_Records.image + U32At(g_Records.offsets + 4 * static_cast<size_t>(index));
    *length = static_cast<int32_t>(U32At(record + 4));
    if (g_Records.formatVersion >= 15) {
        int32_t blockOffset;
        memcpy(&blockOffset, record + 12, 4);
        *code = reinterpret_cast<const uint32_t*>(record + 12 + blockOffset);
    } else {
        *code = reinterpret_cast<const uint32_t*>(record + 8);
    }
    return true;
}

// --- VMBuffer ---------------------------------------------------------------------------------------

VMBuffer::~VMBuffer() {
    Unregister();
    // Ownership is recorded rather than read from the address: code inside an earlier game's image
    // must not be freed after a game change has loaded another one.
    if (m_ownsCode) MemMgr_Free(m_code);
}

// --- CCode ------------------------------------------------------------------------------------------

CCode::CCode(int32_t index, uint8_t kindArgument) {
    RValue_InitUnset(&m_value);
    m_value.flags = 0;
    m_codeIndex = index & 0x7FFFFFFF;
    if (g_CompiledMode) {
        if (m_codeIndex < g_CompiledRowCount) {
            m_compiledRow = &g_CompiledRows[m_codeIndex];
            m_name = m_compiledRow->name;
            if (m_name && (StartsWith(m_name, "txl_Script") || StartsWith(m_name, "txl_GlobalScript")))
                m_startWord = 1;
        }
    } else if (m_codeIndex < g_Records.count) {
        const uint8_t* record =
            g_Records.image + U32At(g_Records.offsets + 4 * static_cast<size_t>(m_codeIndex));
        const uint32_t nameOffset = U32At(record);
        m_name = nameOffset ? reinterpret_cast<const char*>(g_Records.image + nameOffset) : nullptr;
        m_sourceText = DebugInfo_SourceText(m_codeIndex);
        m_lineTable = DebugInfo_LineTable(m_codeIndex);
        m_code = new VMBuffer();
        m_code->m_size = static_cast<int32_t>(U32At(record + 4));
        if (g_Records.formatVersion >= 15) {
            const uint16_t locals = U16At(record + 8);
            const uint16_t argumentWord = U16At(record + 10);
            int32_t blockOffset;
            memcpy(&blockOffset, record + 12, 4);
            m_code->m_code =
                const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(record + 12 + blockOffset));
            m_code->m_numLocals = locals;
            m_code->m_numArguments = argumentWord;
            m_localsCount = locals;
            m_argumentCount = argumentWord & 0x1FFF;
            m_startWord = static_cast<int32_t>(U32At(record + 16));
            m_flags = argumentWord >> 13;
        } else {
            m_code->m_code = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(record + 8));
        }
        m_flags |= static_cast<uint32_t>(index) & CODE_FLAG_CONSTRUCTOR;
    }
    m_kind = kindArgument + 1;
    m_next = g_FirstCode;
    g_FirstCode = this;
    ++g_CodeCount;
}

CCode::~CCode() {
    for (CCode** link = &g_FirstCode; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            --g_CodeCount;
            break;
        }
    }
    delete m_code;
    RValue_ReleaseNoexcept(&m_value);
}

CCode* Code_FirstEntry() {
    return g_FirstCode;
}
int32_t Code_EntryCount() {
    return g_CodeCount;
}

// --- the code table ----------------------------------------------------------------------------------

int32_t Code_Add(int32_t index, uint8_t kindArgument) {
    if (g_CodeTableCount + 1 > g_CodeTableCapacity) {
        int64_t capacity = (static_cast<int64_t>(g_CodeTableCapacity) * 3 + 1) / 2;
        if (capacity == 0) capacity = Code_RecordCount();
        // Without CODE records the first growth would make no room; grow by one at least so every
        // position handed out holds an entry.
        if (capacity <= g_CodeTableCount) capacity = g_CodeTableCount + 1;
        if (capacity > 0x7FFFFFFF / static_cast<int64_t>(sizeof(CCode*))) return -1;
        auto* table = static_cast<CCode**>(
            MemoryManager_Realloc(g_CodeTable, static_cast<uint64_t>(capacity) * sizeof(CCode*),
                                  "Platform/MemoryManager", 98, true));
        if (!table) return -1;
        g_CodeTable = table;
        g_CodeTableCapacity = static_cast<int32_t>(capacity);
    }
    CCode* entry = nullptr;
    if ((g_Records.chunkPresent || g_CompiledMode) && index != -1) entry = new CCode(index, kindArgument);
    g_CodeTable[g_CodeTableCount] = entry;
    return g_CodeTableCount++;
}

CCode* Code_GetEntry(int32_t position) {
    if (position < 0 || position >= g_CodeTableCount) return nullptr;
    return g_CodeTable[position];
}

int32_t Code_TableCount() {
    return g_CodeTableCount;
}
int32_t Code_TableCapacity() {
    return g_CodeTableCapacity;
}

void Code_FreeTable() {
    for (int32_t i = 0; i < g_CodeTableCount; ++i) delete g_CodeTable[i];
    MemMgr_Free(g_CodeTable);
    g_CodeTable = nullptr;
    g_CodeTableCount = 0;
    g_CodeTableCapacity = 0;
}

// --- running -------------------------------------------------------------------------------------------

CodeEventFunction Code_CompiledEvent(const CCode* code) {
    if (!code || (code->m_kind != 1 && code->m_kind != 2)) return nullptr;
    const CompiledFunctionEntry* row = code->m_compiledRow;
    if (!row || !row->function || code->m_startWord == 1) return nullptr;
    return CompiledRow_AsEvent(row->function);
}

bool Code_Execute(BRObjectBase* self, BRObjectBase* other, CCode* code, RValue& result, int32_t) {
    if (!g_CodeExecution || !code) return true;
    g_ErrorOccurred = false;
    if (code->m_kind == CODE_KIND_CONSTANT) {
        RValue_Assign(&result, &code->m_value);
        return true;
    }
    if (code->m_kind != 1 && code->m_kind != 2) return true;
    if (const CompiledFunctionEntry* row = code->m_compiledRow) {
        if (!row->function) return true;
        if (code->m_startWord == 1)
            CompiledRow_AsScript(row->function)(self, other, result, 0, nullptr);
        else
            CompiledRow_AsEvent(row->function)(self, other);
    } else if (code->m_code && code->m_code->m_size > 0 && g_VMHooks.execute) {
        // An event run from inside a script sees that script's arguments.
        if (g_VMHooks.profileBegin) g_VMHooks.profileBegin(code);
        struct ProfileEnd {
            ~ProfileEnd() {
                if (g_VMHooks.profileEnd) g_VMHooks.profileEnd();
            }
        } profileEnd;
        g_VMHooks.execute(code, self, other, &result, nullptr, g_CurrentArgumentCount, g_CurrentArguments,
                          nullptr);
    }
    return true;
}
