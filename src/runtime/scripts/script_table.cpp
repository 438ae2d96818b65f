// The script table: loading from SCPT, lookups by id, name, native function and code index.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/console.h"
#include "base/data_file.h"
#include "runtime/code_entry.h"
#include "runtime/compiled_code.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/method.h"
#include "runtime/scripts/script.h"
#include "runtime/scripts/script_table.h"
#include "runtime/static_struct.h"

size_t ScriptNameHash::operator()(std::string_view name) const {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
}

ScriptTable& Scripts() {
    static ScriptTable* table = new ScriptTable(); // lives for the process
    return *table;
}

CScript::~CScript() {
    delete m_code;
}

void CScript::Load(const char* name, int32_t codeIndex) {
    delete m_code;
    m_code = nullptr;
    m_function = nullptr;
    m_staticStruct = nullptr;
    m_name = name;
    m_codeIndex = codeIndex;
}

bool CScript::Compile() {
    const int32_t row = m_codeIndex & 0x7FFFFFFF;
    if (g_CompiledMode) {
        const CompiledFunctionEntry* rows = ScriptTable_CompiledRows();
        if (!rows || row >= Code_RecordCount()) return false;
        m_function = &rows[row];
        return true;
    }
    if (!g_DataFile.codePresent) return false;
    delete m_code;
    m_code = new CCode(m_codeIndex, 0);
    return true;
}

const CompiledFunctionEntry* ScriptTable_CompiledRows() {
    const CompiledCodeDescriptor* d = Runner_Descriptor();
    return d ? d->functions : nullptr;
}

void Script_Init() {
    ScriptTable& t = Scripts();
    if (!t.scripts.empty() || !t.names.empty())
        g_pErrorConsole->Output("Script_Init called with Script_Main_number %d\n",
                                static_cast<int32_t>(t.scripts.size()));
    // The script objects are deleted by Script_Free; a table left over from an earlier game is
    // released here so nothing leaks when a new file loads.
    for (CScript* s : t.scripts) delete s;
    t.scripts.clear();
    t.names.clear();
    t.nameHash.clear();
    t.byFunction.clear();
    t.byCodeIndex.clear();
    t.globalInit.clear();
    StaticStructCache_Clear();
    MethodCache_Clear();
}

bool Script_Load(const DataChunk& chunk) {
    Script_Init();
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("SCPT at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("SCPT at offset %" PRIu64 " lists %u scripts but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    ScriptTable& t = Scripts();
    t.scripts.assign(count, nullptr);
    t.names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(chunk.offset + 4 + 4ull * i);
        if (record == 0) {
            t.names.emplace_back("Missing Func");
            continue;
        }
        if (!v.Has(record, 8))
            return DataFile_Error("script %u's record at %u lies outside the file", i, record);
        const char* name = nullptr;
        if (!DataFile_ReadText(record, "a script's name", &name)) return false;
        if (!name) return DataFile_Error("script %u's record at %u has no name", i, record);
        auto* script = new CScript();
        script->Load(name, v.I32(record + 4));
        t.scripts[i] = script;
        t.names.emplace_back(name);
        t.nameHash.insert_or_assign(std::string(name), static_cast<int32_t>(i));
    }
    return true;
}

void Script_Free() {
    ScriptTable& t = Scripts();
    g_pErrorConsole->Output("Script_Free called with %d and global %d\n",
                            static_cast<int32_t>(t.scripts.size()),
                            static_cast<int32_t>(t.globalInit.size()));
    for (CScript* s : t.scripts) delete s;
    t.scripts.clear();
    t.globalInit.clear();
    t.names.clear();
    t.nameHash.clear();
    t.byFunction.clear();
    t.byCodeIndex.clear();
    StaticStructCache_Clear();
    MethodCache_Clear();
}

int32_t Script_Number() {
    return static_cast<int32_t>(Scripts().scripts.size());
}

CScript* Script_Data(int32_t index) {
    const ScriptTable& t = Scripts();
    if (index < 0 || index >= static_cast<int32_t>(t.scripts.size())) return nullptr;
    return t.scripts[index];
}

bool Script_Exists(int32_t id) {
    if (id >= 100000) id -= 100000;
    return Script_Data(id) != nullptr;
}

const char* Script_GetName(int32_t id) {
    CScript* s = id >= 100000 ? Script_Data(id - 100000) : nullptr;
    if (!s || !s->m_name) return "<undefined>";
    return strncmp(s->m_name, "txl_Script_", 11) == 0 ? s->m_name + 11 : s->m_name;
}

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    char compiled[1024];
    snprintf(compiled, sizeof compiled, "txl_Script_%s", name);
    const ScriptTable& t = Scripts();
    for (int32_t i = static_cast<int32_t>(t.names.size()) - 1; i >= 0; --i)
        if (t.names[i] == compiled || t.names[i] == name) return 100000 + i;
    return -1;
}

int32_t Script_IndexOfName(const char* compiledName) {
    if (!compiledName) return -1;
    const ScriptTable& t = Scripts();
    auto it = t.nameHash.find(std::string_view(compiledName));
    return it == t.nameHash.end() ? -1 : it->second;
}

CScript* Script_FindByFunction(BuiltinFunction function) {
    ScriptTable& t = Scripts();
    auto cached = t.byFunction.find(function);
    if (cached != t.byFunction.end()) return cached->second;
    CScript* found = nullptr;
    for (CScript* s : t.scripts) {
        if (s && s->m_function && s->m_function->function == function) {
            found = s;
            break;
        }
    }
    t.byFunction.emplace(function, found);
    ++t.functionScans;
    return found;
}

CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    ScriptTable& t = Scripts();
    auto cached = t.byCodeIndex.find(codeIndex);
    if (cached != t.byCodeIndex.end()) return cached->second;
    CScript* found = nullptr;
    for (CScript* s : t.scripts) {
        if (s && s->m_code && s->m_code->m_codeIndex == codeIndex) {
            found = s;
            break;
        }
    }
    t.byCodeIndex.emplace(codeIndex, found);
    return found;
}

void Script_AllIds(std::vector<int32_t>& ids) {
    const int32_t n = Script_Number();
    for (int32_t i = 0; i < n; ++i) ids.push_back(100000 + i);
}
