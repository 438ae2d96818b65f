#include "sequence/sequence_manager.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CSequenceInstance>>& Instances() {
    static auto* table = new std::vector<std::unique_ptr<CSequenceInstance>>(); // lives for the process
    return *table;
}

} // namespace

CSequenceInstance* SequenceManager::NewInstance() {
    auto& table = Instances();
    size_t slot = 0;
    while (slot < table.size() && table[slot]) ++slot;
    if (slot == table.size()) table.emplace_back();
    table[slot] = std::make_unique<CSequenceInstance>();
    table[slot]->id = static_cast<int32_t>(slot);
    return table[slot].get();
}

CSequenceInstance* SequenceManager::GetInstance(int32_t id) {
    auto& table = Instances();
    return id >= 0 && static_cast<size_t>(id) < table.size() ? table[static_cast<size_t>(id)].get() : nullptr;
}

void SequenceManager::FreeInstance(int32_t id) {
    if (GetInstance(id)) Instances()[static_cast<size_t>(id)].reset();
}

bool SequenceManager::SequenceExists(int32_t) {
    return false;
}

void SequenceManager::PerformInstanceEvent(CSequenceInstance*, int32_t) {}

int32_t SequenceManager::InstanceCount() {
    int32_t n = 0;
    for (const auto& instance : Instances()) n += instance != nullptr;
    return n;
}

void SequenceManager::Reset() {
    Instances().clear();
}
