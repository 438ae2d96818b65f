#include "io/global_save.h"

#include <string>
#include <vector>

#include "io/buffer.h"
#include "io/value_record.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/variable_map.h"

namespace {

bool WriteS32(IBuffer* buffer, int32_t v) {
    RValue r;
    RValue_InitInt32(&r, v);
    r.flags = 0;
    return buffer->Write(BUFFER_S32, &r) == 0;
}

// Reads one s32; false at the end of the buffer.
bool ReadS32(IBuffer* buffer, int32_t* v) {
    RValue r;
    RValue_InitUndefined(&r);
    r.flags = 0;
    if (buffer->Read(BUFFER_S32, &r) != 0 || r.kind != VALUE_INT32) return false;
    *v = r.v32;
    return true;
}

uint64_t Remaining(const IBuffer* buffer) {
    return buffer->position < buffer->size ? buffer->size - buffer->position : 0;
}

struct SavedGlobal {
    int32_t id;
    RValue value;
};

// Everything the section holds, read before anything is applied.
struct SavedGlobals {
    std::vector<uint8_t> flags;
    std::vector<SavedGlobal> globals;
    std::string error;

    ~SavedGlobals() {
        for (SavedGlobal& g : globals) RValue_Release(&g.value);
    }
    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }
};

bool ReadSection(IBuffer* buffer, SavedGlobals* s) {
    int32_t n = 0;
    if (!ReadS32(buffer, &n)) return s->Fail("the global-variable flags are missing");
    if (n < 0 || static_cast<uint64_t>(n) * 4 > Remaining(buffer)) {
        return s->Fail("the global-variable flag count " + std::to_string(n) + " is impossible");
    }
    s->flags.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t flag = 0;
        if (!ReadS32(buffer, &flag)) return s->Fail("the global-variable flags end early");
        if (flag != 0 && flag != 1) return s->Fail("a global-variable flag is neither 0 nor 1");
        s->flags.push_back(static_cast<uint8_t>(flag));
    }
    int32_t m = 0;
    if (!ReadS32(buffer, &m)) return s->Fail("the global variable count is missing");
    // Each global takes at least 8 bytes: its id and a value kind.
    if (m < 0 || static_cast<uint64_t>(m) * 8 > Remaining(buffer)) {
        return s->Fail("the global variable count " + std::to_string(m) + " is impossible");
    }
    s->globals.reserve(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) {
        SavedGlobal g{0, {}};
        if (!ReadS32(buffer, &g.id)) return s->Fail("the global variables end early");
        if (g.id < 0) return s->Fail("a global variable id is negative");
        if (!RValue_Deserialise(&g.value, buffer)) {
            return s->Fail(std::string("a global variable's value is damaged: ") + ValueRecord_LastError());
        }
        g.value.flags = 0;
        s->globals.push_back(g);
    }
    return true;
}

bool HoldsObject(const RValue* v) {
    const uint32_t kind = v->kind & KIND_MASK;
    return (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && v->pObj;
}

} // namespace

bool Variable_Global_Serialise(IBuffer* buffer) {
    bool ok = WriteS32(buffer, g_GlobalVariableCount);
    const int32_t n = Variable_Global_FlagCount();
    const uint8_t* flags = Variable_Global_Flags();
    ok = ok && WriteS32(buffer, n);
    for (int32_t i = 0; ok && i < n; ++i) ok = WriteS32(buffer, flags[i]);

    if (g_pGlobal) BRObjectBase_OpenVariables(g_pGlobal); // its cells get functions
    VariableMap* map = g_pGlobal ? g_pGlobal->m_variables : nullptr;
    ok = ok && WriteS32(buffer, map ? map->m_count : 0);
    if (!map) return ok;
    for (int32_t i = 0; ok && i < map->m_capacity; ++i) {
        const VariableMapEntry& e = map->m_entries[i];
        if (e.hash <= 0) continue;
        Variable_Global_ResolveFunction(e.id, e.cell);
        ok = WriteS32(buffer, e.id) && RValue_Serialise(e.cell, buffer);
    }
    return ok;
}

bool Variable_Global_Deserialise(IBuffer* buffer, bool restoreMethods) {
    BRObjectBase* global = g_pGlobal;
    if (!global || global->m_slotCount == 0) return false;

    int32_t marker = 0;
    if (!ReadS32(buffer, &marker)) {
        ReportRuntimeError("Save game is damaged: %s", "the global variables section is missing");
        return false;
    }
    if (marker != g_GlobalVariableCount) {
        ReportRuntimeError("Save game format has changed");
        return false;
    }
    SavedGlobals saved;
    if (!ReadSection(buffer, &saved)) {
        ReportRuntimeError("Save game is damaged: %s", saved.error.c_str());
        return false;
    }

    const int32_t currentCount = global->m_variables ? global->m_variables->m_count : 0;
    Variable_Global_ReplaceFlags(saved.flags.data(), static_cast<int32_t>(saved.flags.size()));
    for (SavedGlobal& g : saved.globals) {
        const uint32_t kind = g.value.kind & KIND_MASK;
        if (kind != VALUE_OBJECT && kind != VALUE_ACCESSOR) {
            Variable_Global_Set(g.id, ARRAY_INDEX_WHOLE, &g.value);
            continue;
        }
        if (!restoreMethods) continue;
        RValue* cell = BRObjectBase_FindOrAddVar(global, g.id);
        if (HoldsObject(cell)) continue;
        RValue_Release(cell);
        RValue_InitUnset(cell);
        if (!Variable_Global_ResolveFunction(g.id, cell)) {
            RValue undefined;
            RValue_InitUndefined(&undefined);
            undefined.flags = 0;
            Variable_Global_Set(g.id, ARRAY_INDEX_WHOLE, &undefined);
        }
    }
    if (static_cast<int32_t>(saved.globals.size()) != currentCount)
        ReportRuntimeError("Save game format has changed");
    return true;
}
