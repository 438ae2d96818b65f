#include "gfx/background.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<CBackground>>& Table() {
    static std::vector<std::unique_ptr<CBackground>> table;
    return table;
}

} // namespace

CBackground* Background_Get(int32_t index) {
    auto& table = Table();
    if (index < 0 || index >= static_cast<int32_t>(table.size())) return nullptr;
    return table[static_cast<size_t>(index)].get();
}

int32_t Background_Add() {
    auto& table = Table();
    table.push_back(std::make_unique<CBackground>());
    return static_cast<int32_t>(table.size()) - 1;
}

void Background_FreeAll() {
    Table().clear();
}
