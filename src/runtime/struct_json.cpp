#include <json-c/json.h>

#include <algorithm>
#include <vector>

#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/js_object.h"
#include "runtime/json_value.h"
#include "runtime/object_base.h"
#include "runtime/property_object.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

json_object* Struct_ToJsonObject(BRObjectBase* object) {
    json_object* node = json_object_new_object();
    const bool ownOnly =
        object->m_objectKind == OBJECT_KIND_STRUCT || object->m_objectKind == OBJECT_KIND_INSTANCE;
    for (BRObjectBase* level = object; level; level = ownOnly ? nullptr : level->m_prototype) {
        BRObjectBase_OpenVariables(level);
        const VariableMap* map = level->m_variables;
        if (!map) continue;
        std::vector<VariableMapEntry> entries;
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash > 0) entries.push_back(map->m_entries[i]);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const VariableMapEntry& a, const VariableMapEntry& b) { return a.id < b.id; });
        for (const VariableMapEntry& e : entries) {
            const uint32_t kind = e.cell->kind & KIND_MASK;
            if (kind == VALUE_UNSET || e.id == 99999) continue;
            const char* name = Variable_NameOfId(e.id);
            if (json_object_object_get_ex(node, name, nullptr)) continue;
            RValue value;
            RValue_InitUndefined(&value);
            value.flags = 0;
            if (kind == VALUE_ACCESSOR) {
                Accessor_CallGetter(object, &value, e.cell);
            } else {
                RValue_ReadAccessor(&value, e.cell, object, ARRAY_INDEX_WHOLE);
            }
            json_object_object_add(node, name, RValueToJson(&value));
            RValue_Release(&value);
        }
    }
    return node;
}
