#include "runtime/variable_clone.h"

#include "runtime/object_base.h"
#include "runtime/variable_map.h"

void Variable_CloneInto(BRObjectBase* target, const BRObjectBase* source, int32_t) {
    BRObjectBase_OpenVariables(source);
    const VariableMap* map = source->m_variables;
    if (!map || target == source) return;
    for (int32_t i = 0; i < map->m_capacity; ++i) {
        const VariableMapEntry& e = map->m_entries[i];
        if (e.hash <= 0) continue;
        RValue* cell = target->GetOwnVarRef(e.id);
        RValue_Assign(cell, e.cell);
    }
}
