#include "gfx/fonts.h"

#include <string>
#include <vector>

namespace {

struct Slot {
    bool used = false;
    std::string name;
};

std::vector<Slot>& Table() {
    static auto* table = new std::vector<Slot>(); // lives for the process
    return *table;
}

} // namespace

void Font_Init() {
    Table().clear();
}

int32_t Font_Count() {
    return static_cast<int32_t>(Table().size());
}

bool Font_Exists(int32_t index) {
    return index >= 0 && index < Font_Count() && Table()[static_cast<size_t>(index)].used;
}

const char* Font_GetName(int32_t index) {
    return Font_Exists(index) ? Table()[static_cast<size_t>(index)].name.c_str() : "<undefined>";
}

int32_t Font_Add(const char* name) {
    Table().push_back({true, name ? name : ""});
    return Font_Count() - 1;
}
