// What a ds_list holds, read back as texts.
#pragma once

#include <string>
#include <vector>

#include "io/ds_list.h"
#include "runtime/value.h"

namespace draw_test {

// The list's values in order, each as its text ("" for one without text).
inline std::vector<std::string> ListTexts(int32_t list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < DsList_Size(list); ++i) {
        RValue v;
        RValue_InitReal(&v, 0);
        DsList_FindValue(list, i, &v);
        out.emplace_back(RValue_GetCString(&v) ? RValue_GetCString(&v) : "");
        RValue_Release(&v);
    }
    return out;
}

} // namespace draw_test
