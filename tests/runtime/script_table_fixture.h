// Scripts for runtime tests: fills the script table with compiled functions written by hand (the
// compiled-script signature) and empties it again, with the caches that hang on it.
#pragma once

#include <deque>
#include <string>

#include "runtime/compiled_code.h"
#include "runtime/scripts/script.h"
#include "runtime/scripts/script_table.h"

class ScriptTableScope {
public:
    ScriptTableScope() { Script_Free(); }
    ~ScriptTableScope() { Script_Free(); }
    ScriptTableScope(const ScriptTableScope&) = delete;
    ScriptTableScope& operator=(const ScriptTableScope&) = delete;

    // Appends script "txl_Script_<name>" running `function` -> its function index (100000 + row).
    int32_t Add(const std::string& name, CompiledScriptFunction function, bool constructor = false) {
        ScriptTable& t = Scripts();
        const int32_t index = static_cast<int32_t>(t.scripts.size());
        names_.push_back("txl_Script_" + name);
        rows_.push_back(CompiledFunctionEntry{names_.back().c_str(), CompiledRow_Script(function), nullptr});
        auto* script = new CScript();
        script->Load(names_.back().c_str(), index | (constructor ? static_cast<int32_t>(0x80000000u) : 0));
        script->m_function = &rows_.back();
        t.scripts.push_back(script);
        t.names.push_back(names_.back());
        t.nameHash.insert_or_assign(names_.back(), index);
        t.byFunction.clear();
        return 100000 + index;
    }

private:
    std::deque<std::string> names_;
    std::deque<CompiledFunctionEntry> rows_;
};
