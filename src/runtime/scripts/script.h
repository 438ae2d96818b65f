// The script table: the SCPT chunk's scripts by index. A script names one compiled function of
// the game (compiled mode) or one code entry (byte code). Script ids are 100000 + the index; ids
// below 100000 are built-in functions.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/arguments.h"

class BRObjectBase;
class CCode;
struct CompiledFunctionEntry;
struct DataChunk;
struct RValueArray;

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Takes the name and code index of a SCPT record (checked by Script_Load); any earlier code
    // entry is deleted and the other fields cleared.
    void Load(const char* name, int32_t codeIndex);
    // Binds the script: compiled mode takes the row of its code index; byte code makes a code
    // entry when the data file holds a CODE chunk.
    bool Compile();
    CCode* GetCode() const { return m_code; }

    CCode* m_code = nullptr;                           // owned; byte code only
    const CompiledFunctionEntry* m_function = nullptr; // compiled mode
    int32_t m_codeIndex = -1;                          // bit 31 is carried, ignored for the row
    const char* m_name = nullptr;                      // "txl_Script_<name>", inside the data file
    BRObjectBase* m_staticStruct = nullptr;            // made on demand; kept by the global object container
};

// Empties the table before a data file is loaded.
void Script_Init();
// Builds the table from the SCPT chunk -> false (reported) when the chunk is damaged.
bool Script_Load(const DataChunk& chunk);
// Deletes every script and the table (shut-down).
void Script_Free();

int32_t Script_Number();
CScript* Script_Data(int32_t index);
bool Script_Exists(int32_t id);
// The name without "txl_Script_", "<undefined>" for an id without a script.
const char* Script_GetName(int32_t id);
// 100000 + the highest index whose compiled name is "txl_Script_" + name, or name itself; -1.
int32_t Script_Find(const char* name);
// The index of an exact compiled name, -1 when missing.
int32_t Script_IndexOfName(const char* compiledName);
CScript* Script_FindByFunction(BuiltinFunction function);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
void Script_AllIds(std::vector<int32_t>& ids);

// Runs a built-in (id below 100000) or a script -> false for an unknown id, or a byte code run
// that failed (its error text then starts "In script ...").
bool Script_Perform(int32_t id, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue& result,
                    RValue* args);
bool Script_PerformArray(int32_t id, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue& result,
                         RValueArray* args);
