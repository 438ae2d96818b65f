#include "platform/skeleton/skin.h"

#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton.h"

namespace skel {

int Skin::FindEntry(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= bySlot_.size()) return -1;
    for (uint32_t at : bySlot_[slotIndex]) {
        if (entries_[at].name == name) return static_cast<int>(at);
    }
    return -1;
}

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment) {
    if (slotIndex < 0) return;
    int at = FindEntry(slotIndex, name);
    if (at >= 0) {
        entries_[at].attachment = std::move(attachment);
        return;
    }
    if (static_cast<size_t>(slotIndex) >= bySlot_.size()) bySlot_.resize(slotIndex + 1);
    bySlot_[slotIndex].push_back(static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{slotIndex, name, std::move(attachment)});
}

Attachment* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    int at = FindEntry(slotIndex, name);
    return at < 0 ? nullptr : entries_[at].attachment.get();
}

void Skin::AddSkin(const Skin& other) {
    if (&other == this) return;
    for (const Entry& entry : other.entries_) SetAttachment(entry.slotIndex, entry.name, entry.attachment);
}

void Skin::AttachAll(Skeleton& skeleton, const Skin& oldSkin) const {
    for (const Entry& entry : oldSkin.entries_) {
        if (static_cast<size_t>(entry.slotIndex) >= skeleton.slots.size()) continue;
        Slot& slot = skeleton.slots[entry.slotIndex];
        if (slot.attachment != entry.attachment.get()) continue;
        if (Attachment* replacement = GetAttachment(entry.slotIndex, entry.name))
            slot.attachment = replacement;
    }
}

} // namespace skel
