// Skins: attachments by slot and name. Skins share attachments, so a skin made at run time from
// others (AddSkin) holds the same objects as they do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Attachment;
class Skeleton;

class Skin {
public:
    struct Entry {
        int slotIndex;
        std::string name;
        std::shared_ptr<Attachment> attachment;
    };

    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    // Puts an attachment under (slot, name), replacing one there.
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<Attachment> attachment);
    Attachment* GetAttachment(int slotIndex, std::string_view name) const;
    // Every entry of the other skin, replacing entries of the same slot and name.
    void AddSkin(const Skin& other);
    // In the order they were set.
    const std::vector<Entry>& Entries() const { return entries_; }

    // For a skin change: each slot of the skeleton that shows an attachment of `oldSkin` gets this
    // skin's attachment of the same name, when it has one.
    void AttachAll(Skeleton& skeleton, const Skin& oldSkin) const;

private:
    int FindEntry(int slotIndex, std::string_view name) const;

    std::string name_;
    std::vector<Entry> entries_;
    std::vector<std::vector<uint32_t>> bySlot_; // entry positions of each slot
};

} // namespace skel
