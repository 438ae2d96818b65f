#include "world/variable_id.h"

#include "runtime/builtin_variables.h"
#include "runtime/variable_names.h"

int32_t Variable_GetIdByName(const char* name, int32_t scopeKind) {
    if (!name) return -1;
    const int32_t builtin = BuiltinVariable_FindIndex(name);
    if (builtin >= 0) return builtin;
    if (scopeKind == 0 || scopeKind == 1 || scopeKind == 2 || scopeKind == 4) return Variable_LookupId(name);
    return -1;
}
