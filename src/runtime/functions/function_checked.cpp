// The built-ins that come in a checked and an unchecked form, and the built-in that switches them.
#include <cstring>

#include "runtime/functions/function_registry.h"

namespace {

// The switched built-ins, in one list; their owners register both forms with
// Function_SetCheckedVariants when they register the built-in.
// clang-format off
#define CHECKED_FUNCTIONS(X) \
    X("ds_grid_set")         \
    X("ds_grid_get")         \
    X("vertex_position")     \
    X("vertex_position_3d")  \
    X("vertex_colour")       \
    X("vertex_color")        \
    X("vertex_argb")         \
    X("vertex_texcoord")     \
    X("vertex_normal")       \
    X("vertex_float1")       \
    X("vertex_float2")       \
    X("vertex_float3")       \
    X("vertex_float4")       \
    X("vertex_ubyte4")       \
    X("vertex_submit")       \
    X("vertex_submit_ext")   \
    X("vertex_freeze")
// clang-format on

struct CheckedVariant {
    const char* name;
    BuiltinFunction checked;
    BuiltinFunction unchecked;
};

#define CHECKED_ROW(name) {name, nullptr, nullptr},
CheckedVariant g_Variants[] = {CHECKED_FUNCTIONS(CHECKED_ROW)};
#undef CHECKED_ROW

bool g_Checked = true;

} // namespace

bool Function_SetCheckedVariants(const char* name, BuiltinFunction checked, BuiltinFunction unchecked) {
    for (CheckedVariant& v : g_Variants) {
        if (strcmp(v.name, name) != 0) continue;
        v.checked = checked;
        v.unchecked = unchecked;
        return true;
    }
    return false;
}

void Function_SetChecked(bool checked) {
    g_Checked = checked;
    for (const CheckedVariant& v : g_Variants) {
        BuiltinFunction f = checked ? v.checked : v.unchecked;
        if (f) Function_Replace(v.name, f);
    }
}

bool Function_IsChecked() {
    return g_Checked;
}
