#include "build_context.h"

#include <algorithm>
#include <set>

namespace datafile {

int32_t StringTable::Intern(std::string_view text) {
    auto it = index_.find(std::string(text));
    if (it != index_.end()) return it->second;
    int32_t index = static_cast<int32_t>(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), index);
    return index;
}

BuildContext::BuildContext(const GameData& game, ByteWriter& out)
    : game(game), out(out), version(game.gen8.version) {
    for (const std::string& s : game.strings) strings.Intern(s);
    // EMBI follows STRG: its names must be in the table already.
    for (const EmbeddedImageDef& image : game.embeddedImages) strings.Intern(image.name);
    for (size_t i = 0; i < game.code.size(); ++i) {
        const std::string& name = game.code[i].name;
        if (name.empty()) continue;
        auto [it, added] = codeByName_.emplace(name, static_cast<int32_t>(i));
        if (!added)
            Fail("code rows " + std::to_string(it->second) + " and " + std::to_string(i) +
                 " share the name \"" + name + "\"");
    }
    for (size_t i = 0; i < game.objects.size(); ++i)
        if (game.objects[i]) objectByName_.emplace(game.objects[i]->name, static_cast<int32_t>(i));
    Prepare();
}

void BuildContext::Str(std::string_view text) {
    const int32_t index = strings.Intern(text);
    if (index < static_cast<int32_t>(textOffsets_.size())) {
        out.U32(textOffsets_[index]);
        return;
    }
    stringFixups_.emplace_back(out.Pos(), index);
    out.U32(0);
}

void BuildContext::OptStr(std::string_view text) {
    if (text.empty())
        out.U32(0);
    else
        Str(text);
}

void BuildContext::PatchStrings(const std::vector<uint32_t>& textOffsets) {
    for (auto [at, index] : stringFixups_) out.Patch32(at, textOffsets[index]);
    stringFixups_.clear();
    textOffsets_ = textOffsets;
}

int32_t BuildContext::CodeIndex(const CodeRef& ref, std::string_view where) {
    if (!ref.name.empty()) {
        auto it = codeByName_.find(ref.name);
        if (it != codeByName_.end()) return it->second;
        Fail(std::string(where) + ": no code row is named \"" + ref.name + "\"");
        return -1;
    }
    if (ref.index < 0) return -1;
    if (ref.index >= static_cast<int32_t>(game.code.size())) {
        Fail(std::string(where) + ": code index " + std::to_string(ref.index) + " is past the " +
             std::to_string(game.code.size()) + " rows of the code table");
        return -1;
    }
    return ref.index;
}

int32_t BuildContext::ObjectIndex(const ObjectRef& ref, std::string_view where) {
    if (ref.name.empty()) return ref.index < 0 ? -1 : ref.index;
    auto it = objectByName_.find(ref.name);
    if (it != objectByName_.end()) return it->second;
    Fail(std::string(where) + ": no object is named \"" + ref.name + "\"");
    return -1;
}

void BuildContext::ActionList(int32_t codeIndex) {
    out.U32(1);
    out.U32(out.Pos() + 4);
    out.Zeros(32);
    out.I32(codeIndex);
}

void BuildContext::Fail(std::string message) {
    if (error.empty()) error = std::move(message);
}

// Instance ids, layer ids, layer instance lists and the room order, which GEN8 and ROOM need
// before ROOM is written.
void BuildContext::Prepare() {
    const auto& rooms = game.rooms;
    instanceIds.assign(rooms.size(), {});
    layerIds.assign(rooms.size(), {});
    layerInstances.assign(rooms.size(), {});

    // Explicit instance ids are kept; the others count up from 100001 past any explicit one.
    std::set<int32_t> used;
    int32_t highest = 100000;
    int32_t highestLayer = 0;
    for (size_t r = 0; r < rooms.size(); ++r) {
        if (!rooms[r]) continue;
        for (const RoomInstanceDef& inst : rooms[r]->instances) {
            if (inst.id == 0) continue;
            std::string where = "room \"" + rooms[r]->name + "\"";
            if (inst.id < 100000)
                Fail(where + ": instance id " + std::to_string(inst.id) + " is below 100000");
            if (!used.insert(inst.id).second)
                Fail(where + ": instance id " + std::to_string(inst.id) + " repeats");
            highest = std::max(highest, inst.id);
        }
        for (const RoomLayerDef& layer : rooms[r]->layers) highestLayer = std::max(highestLayer, layer.id);
    }
    int32_t next = 100001;
    for (size_t r = 0; r < rooms.size(); ++r) {
        if (!rooms[r]) continue;
        const RoomDef& room = *rooms[r];
        std::string where = "room \"" + room.name + "\"";
        for (const RoomInstanceDef& inst : room.instances) {
            int32_t id = inst.id;
            if (id == 0) {
                while (used.count(next)) ++next;
                id = next++;
                highest = std::max(highest, id);
            }
            instanceIds[r].push_back(id);
        }
        for (const RoomLayerDef& layer : room.layers) {
            layerIds[r].push_back(layer.id >= 0 ? layer.id : ++highestLayer);
            layerInstances[r].push_back(layer.instances);
        }
        for (size_t i = 0; i < room.instances.size(); ++i) {
            const std::string& layerName = room.instances[i].layer;
            if (layerName.empty()) continue;
            size_t l = 0;
            while (l < room.layers.size() &&
                   !(room.layers[l].name == layerName && room.layers[l].type == kLayerInstances))
                ++l;
            if (l == room.layers.size()) {
                Fail(where + ": no instance layer is named \"" + layerName + "\"");
                continue;
            }
            layerInstances[r][l].push_back(instanceIds[r][i]);
        }
        if (room.views.size() > 8) Fail(where + ": more than 8 views");
    }
    lastInstanceId = game.gen8.lastInstanceId.value_or(highest);

    if (game.gen8.roomOrder) {
        roomOrder = *game.gen8.roomOrder;
    } else {
        for (size_t r = 0; r < rooms.size(); ++r)
            if (rooms[r]) roomOrder.push_back(static_cast<int32_t>(r));
    }
}

} // namespace datafile
