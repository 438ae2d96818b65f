#include "draw/effects/effect_type_table.h"

#include <utility>

#include "base/console.h"
#include "draw/effects/effect_type.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/string_hash.h"
#include "runtime/string_record.h"
#include "runtime/variable_names.h"

namespace {
constexpr size_t kInitialCapacity = 8;
constexpr int32_t kProbeLimit = 16;
} // namespace

EffectTypeTable::EffectTypeTable() : slots_(kInitialCapacity) {}

EffectTypeTable::~EffectTypeTable() {
    for (Slot& s : slots_) delete s.type;
}

uint32_t EffectTypeTable::Hash(const char* name) {
    const uint32_t hash = HashString(name) & 0x7FFFFFFFu;
    return hash == 0 ? 1 : hash;
}

int32_t EffectTypeTable::Distance(uint32_t hash, size_t slot) const {
    const size_t mask = slots_.size() - 1;
    return static_cast<int32_t>((slot + slots_.size() - (hash & mask)) & mask);
}

void EffectTypeTable::Place(Slot entry) {
    const size_t mask = slots_.size() - 1;
    size_t slot = entry.hash & mask;
    int32_t distance = 0;
    for (;;) {
        Slot& s = slots_[slot];
        if (s.hash == 0) {
            s = std::move(entry);
            if (distance > longestProbe_) longestProbe_ = distance;
            return;
        }
        const int32_t theirs = Distance(s.hash, slot);
        if (theirs < distance) {
            std::swap(s, entry);
            if (distance > longestProbe_) longestProbe_ = distance;
            distance = theirs;
        }
        slot = (slot + 1) & mask;
        ++distance;
    }
}

void EffectTypeTable::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    longestProbe_ = 0;
    for (Slot& s : old)
        if (s.hash != 0) Place(std::move(s));
}

void EffectTypeTable::Insert(const char* name, EffectType* type) {
    const uint32_t hash = Hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask, distance = 0;; slot = (slot + 1) & mask, ++distance) {
        Slot& s = slots_[slot];
        if (s.hash == 0 || Distance(s.hash, slot) < static_cast<int32_t>(distance)) break;
        if (s.hash == hash && StringEquals(s.name.c_str(), name)) {
            delete s.type;
            s.type = type;
            return;
        }
    }
    Slot entry;
    entry.hash = hash;
    entry.name = name;
    entry.type = type;
    Place(std::move(entry));
    ++count_;
    const double capacity = static_cast<double>(slots_.size());
    if (count_ > 0.6 * capacity || (longestProbe_ > kProbeLimit && count_ > 0.4 * capacity)) Grow();
}

EffectType* EffectTypeTable::Lookup(const char* name) const {
    if (!name) return nullptr;
    const uint32_t hash = Hash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask, distance = 0;; slot = (slot + 1) & mask, ++distance) {
        const Slot& s = slots_[slot];
        if (s.hash == 0 || Distance(s.hash, slot) < static_cast<int32_t>(distance)) return nullptr;
        if (s.hash == hash && StringEquals(s.name.c_str(), name)) return s.type;
    }
}

EffectType* EffectTypeTable::Find(const char* name) {
    if (!name) name = "";
    if (EffectType* type = Lookup(name)) return type;
    EffectType* type = nullptr;
    const std::string infoName = std::string(name) + "_info";
    const int32_t id = Variable_FindId(infoName.c_str());
    const RValue* info = id >= 0 && g_pGlobal ? g_pGlobal->FindVar(id) : nullptr;
    if (info && (info->kind & KIND_MASK) == VALUE_STRING && info->pString && info->pString->text) {
        const char* text = info->pString->text;
        g_pDebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, text);
        type = EffectType_ParseInfo(name, text);
    } else {
        type = EffectType_MakeDefault(name);
    }
    Insert(name, type);
    return type;
}

void EffectTypeTable::Clear() {
    for (Slot& s : slots_) delete s.type;
    slots_.assign(kInitialCapacity, Slot());
    count_ = 0;
    longestProbe_ = 0;
}
