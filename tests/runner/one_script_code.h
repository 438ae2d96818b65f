// The compiled code of a game whose one script, scr_a, does nothing: for written games that need no
// code of their own. Set it with Runner_SetCompiledCode(&OneScriptCode()); the writer names its rows
// with datafile::CompiledNamesOfRows(OneScriptCode().functions, 1) and adds the script scr_a.
#pragma once

#include "runtime/compiled_code.h"
#include "runtime/value.h"

inline const CompiledCodeDescriptor& OneScriptCode() {
    static const CompiledFunctionEntry rows[] = {
        {"txl_Script_scr_a",
         CompiledRow_Script([](BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) -> RValue& {
             return result;
         }),
         nullptr}};
    static const CompiledCodeDescriptor descriptor = [] {
        CompiledCodeDescriptor d;
        d.functionCount = 1;
        d.functions = rows;
        return d;
    }();
    return descriptor;
}
