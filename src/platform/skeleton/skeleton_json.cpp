#include "platform/skeleton/skeleton_json.h"

#include <json-c/json.h>

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "platform/skeleton/animation.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"

namespace skel {

namespace {

struct JsonDeleter {
    void operator()(json_object* object) const { json_object_put(object); }
};
using JsonPtr = std::unique_ptr<json_object, JsonDeleter>;

// Reads one document. Every Read* returns false with error_ set, naming where in the document.
class Reader {
public:
    Reader(Atlas* atlas, std::string* error) : loader_(atlas), error_(error) {}

    std::unique_ptr<SkeletonData> Read(json_object* root);

private:
    bool Fail(const std::string& what) {
        *error_ = where_.empty() ? what : where_ + ": " + what;
        return false;
    }

    // Fields. A missing optional field keeps *out; a present one of the wrong kind fails.
    bool Float(json_object* object, const char* key, float* out);
    bool Int(json_object* object, const char* key, int* out);
    static bool Has(json_object* object, const char* key);
    bool String(json_object* object, const char* key, bool required, std::string* out);
    bool Name(json_object* object, const char* key, std::string* out); // required, not empty
    bool Colour(json_object* object, const char* key, bool withAlpha, Color* out, bool* present = nullptr);
    bool Array(json_object* object, const char* key, bool required, json_object** out);
    bool Floats(json_object* object, const char* key, bool required, std::vector<float>* out);
    bool Object(json_object* item, const char* what);

    bool ReadBones(json_object* root);
    bool ReadSlots(json_object* root);
    bool ReadSkins(json_object* root);
    bool ReadAttachment(json_object* item, Skin* skin);
    bool ReadVertices(json_object* item, size_t minimum, VertexAttachment* attachment);
    bool ReadEvents(json_object* root);
    bool ReadAnimations(json_object* root);
    bool ReadTimeline(json_object* item, Animation* animation);
    bool ReadEventKeys(json_object* list, Animation* animation);

    template <typename T>
    using ByName = std::unordered_map<std::string_view, T*>; // keys live in the named objects
    template <typename T>
    static T* Find(const ByName<T>& names, const std::string& name) {
        auto it = names.find(name);
        return it == names.end() ? nullptr : it->second;
    }

    AtlasAttachmentLoader loader_;
    std::string* error_;
    std::string where_;
    std::unique_ptr<SkeletonData> data_;
    ByName<BoneData> bones_;
    ByName<SlotData> slots_;
    ByName<Skin> skins_;
    ByName<EventData> events_;
    ByName<Animation> animations_;
};

bool Reader::Object(json_object* item, const char* what) {
    if (json_object_is_type(item, json_type_object)) return true;
    return Fail(std::string(what) + " is not an object");
}

bool Reader::Float(json_object* object, const char* key, float* out) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return true;
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int)) {
        return Fail(std::string("\"") + key + "\" is not a number");
    }
    double number = json_object_get_double(value);
    if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
        return Fail(std::string("\"") + key + "\" is out of range");
    }
    *out = static_cast<float>(number);
    return true;
}

bool Reader::Has(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) && value;
}

bool Reader::Int(json_object* object, const char* key, int* out) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return true;
    int64_t number = json_object_is_type(value, json_type_int) ? json_object_get_int64(value) : INT64_MAX;
    if (number < INT32_MIN || number > INT32_MAX)
        return Fail(std::string("\"") + key + "\" is not a whole number");
    *out = static_cast<int>(number);
    return true;
}

bool Reader::String(json_object* object, const char* key, bool required, std::string* out) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) {
        return required ? Fail(std::string("\"") + key + "\" is missing") : true;
    }
    if (!json_object_is_type(value, json_type_string))
        return Fail(std::string("\"") + key + "\" is not a text");
    out->assign(json_object_get_string(value), json_object_get_string_len(value));
    return true;
}

bool Reader::Name(json_object* object, const char* key, std::string* out) {
    if (!String(object, key, true, out)) return false;
    return out->empty() ? Fail(std::string("\"") + key + "\" is empty") : true;
}

bool Reader::Colour(json_object* object, const char* key, bool withAlpha, Color* out, bool* present) {
    std::string text;
    bool found = Has(object, key);
    if (present) *present = found;
    if (!found) return true;
    if (!String(object, key, true, &text)) return false;
    const size_t digits = withAlpha ? 8 : 6;
    unsigned channels[4] = {0, 0, 0, 255};
    bool ok = text.size() == digits;
    for (size_t i = 0; ok && i < digits; ++i) {
        char c = text[i];
        int nibble = c >= '0' && c <= '9'   ? c - '0'
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
        if (nibble < 0) ok = false;
        channels[i / 2] = (i % 2 == 0 ? 0 : channels[i / 2] * 16) + (nibble < 0 ? 0 : nibble);
    }
    if (!ok)
        return Fail(std::string("\"") + key + "\" is not " + (withAlpha ? "RRGGBBAA" : "RRGGBB") +
                    " in hexadecimal");
    *out = Color{channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return true;
}

bool Reader::Array(json_object* object, const char* key, bool required, json_object** out) {
    *out = nullptr;
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) {
        return required ? Fail(std::string("\"") + key + "\" is missing") : true;
    }
    if (!json_object_is_type(value, json_type_array))
        return Fail(std::string("\"") + key + "\" is not a list");
    *out = value;
    return true;
}

bool Reader::Floats(json_object* object, const char* key, bool required, std::vector<float>* out) {
    json_object* list = nullptr;
    if (!Array(object, key, required, &list)) return false;
    out->clear();
    if (!list) return true;
    const size_t n = json_object_array_length(list);
    out->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        json_object* value = json_object_array_get_idx(list, i);
        if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int)) {
            return Fail(std::string("\"") + key + "\" holds something other than numbers");
        }
        double number = json_object_get_double(value);
        if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) {
            return Fail(std::string("\"") + key + "\" holds a number out of range");
        }
        out->push_back(static_cast<float>(number));
    }
    return true;
}

// -- Bones, slots, events ----------------------------------------------------------------------

bool Reader::ReadBones(json_object* root) {
    json_object* list = nullptr;
    where_ = "bones";
    if (!Array(root, "bones", true, &list)) return false;
    const size_t n = json_object_array_length(list);
    if (n == 0) return Fail("a skeleton needs a bone");
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        where_ = "bone " + std::to_string(i);
        if (!Object(item, "the bone")) return false;
        auto bone = std::make_unique<BoneData>();
        bone->index = static_cast<int>(i);
        if (!Name(item, "name", &bone->name)) return false;
        where_ = "bone \"" + bone->name + "\"";
        if (Find(bones_, bone->name)) return Fail("the name repeats");
        std::string parent;
        if (!String(item, "parent", false, &parent)) return false;
        if (i == 0 && !parent.empty()) return Fail("the first bone is the root and has no parent");
        if (i > 0) {
            if (parent.empty()) return Fail("only the first bone may lack a parent");
            bone->parent = Find(bones_, parent);
            if (!bone->parent) return Fail("parent \"" + parent + "\" is not a bone listed before it");
        }
        if (!Float(item, "length", &bone->length) || !Float(item, "x", &bone->x) ||
            !Float(item, "y", &bone->y) || !Float(item, "rotation", &bone->rotation) ||
            !Float(item, "scaleX", &bone->scaleX) || !Float(item, "scaleY", &bone->scaleY)) {
            return false;
        }
        bones_.emplace(bone->name, bone.get());
        data_->bones.push_back(std::move(bone));
    }
    return true;
}

bool Reader::ReadSlots(json_object* root) {
    json_object* list = nullptr;
    where_ = "slots";
    if (!Array(root, "slots", false, &list)) return false;
    const size_t n = list ? json_object_array_length(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        where_ = "slot " + std::to_string(i);
        if (!Object(item, "the slot")) return false;
        auto slot = std::make_unique<SlotData>();
        slot->index = static_cast<int>(i);
        if (!Name(item, "name", &slot->name)) return false;
        where_ = "slot \"" + slot->name + "\"";
        if (!slots_.emplace(slot->name, slot.get()).second) return Fail("the name repeats");
        std::string bone, blend;
        if (!Name(item, "bone", &bone)) return false;
        slot->boneData = Find(bones_, bone);
        if (!slot->boneData) return Fail("bone \"" + bone + "\" does not exist");
        if (!Colour(item, "color", true, &slot->color) ||
            !Colour(item, "dark", false, &slot->darkColor, &slot->hasDarkColor) ||
            !String(item, "attachment", false, &slot->attachmentName) ||
            !String(item, "blend", false, &blend)) {
            return false;
        }
        if (blend.empty() || blend == "normal") {
            slot->blendMode = BlendMode::Normal;
        } else if (blend == "additive") {
            slot->blendMode = BlendMode::Additive;
        } else if (blend == "multiply") {
            slot->blendMode = BlendMode::Multiply;
        } else if (blend == "screen") {
            slot->blendMode = BlendMode::Screen;
        } else {
            return Fail("blend \"" + blend + "\" is not normal, additive, multiply or screen");
        }
        data_->slots.push_back(std::move(slot));
    }
    return true;
}

bool Reader::ReadEvents(json_object* root) {
    json_object* list = nullptr;
    where_ = "events";
    if (!Array(root, "events", false, &list)) return false;
    const size_t n = list ? json_object_array_length(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        where_ = "event " + std::to_string(i);
        if (!Object(item, "the event")) return false;
        auto event = std::make_unique<EventData>();
        if (!Name(item, "name", &event->name)) return false;
        where_ = "event \"" + event->name + "\"";
        if (!events_.emplace(event->name, event.get()).second) return Fail("the name repeats");
        if (!Int(item, "int", &event->intValue) || !Float(item, "float", &event->floatValue) ||
            !String(item, "string", false, &event->stringValue)) {
            return false;
        }
        data_->events.push_back(std::move(event));
    }
    return true;
}

// -- Skins and attachments ---------------------------------------------------------------------

bool Reader::ReadVertices(json_object* item, size_t minimum, VertexAttachment* attachment) {
    if (!Floats(item, "vertices", true, &attachment->vertices)) return false;
    if (attachment->vertices.size() % 2 != 0) return Fail("\"vertices\" holds an odd count of numbers");
    if (attachment->vertices.size() / 2 < minimum) {
        return Fail("\"vertices\" needs at least " + std::to_string(minimum) + " points");
    }
    return true;
}

bool Reader::ReadAttachment(json_object* item, Skin* skin) {
    if (!Object(item, "the attachment")) return false;
    std::string slotName, name, type = "region";
    if (!Name(item, "slot", &slotName) || !Name(item, "name", &name) || !String(item, "type", false, &type)) {
        return false;
    }
    where_ += ", attachment \"" + name + "\"";
    const SlotData* slot = Find(slots_, slotName);
    if (!slot) return Fail("slot \"" + slotName + "\" does not exist");
    if (skin->GetAttachment(slot->index, name)) return Fail("the skin has it twice for that slot");
    std::string path = name;
    if (!String(item, "path", false, &path)) return false;
    std::string why;
    std::shared_ptr<Attachment> made;
    if (type == "region") {
        auto region = loader_.NewRegionAttachment(name, path, &why);
        if (!region) return Fail(why);
        region->width = static_cast<float>(region->region->originalWidth);
        region->height = static_cast<float>(region->region->originalHeight);
        if (!Float(item, "x", &region->x) || !Float(item, "y", &region->y) ||
            !Float(item, "rotation", &region->rotation) || !Float(item, "scaleX", &region->scaleX) ||
            !Float(item, "scaleY", &region->scaleY) || !Float(item, "width", &region->width) ||
            !Float(item, "height", &region->height) || !Colour(item, "color", true, &region->color)) {
            return false;
        }
        region->UpdateOffset();
        made = std::move(region);
    } else if (type == "mesh") {
        auto mesh = loader_.NewMeshAttachment(name, path, &why);
        if (!mesh) return Fail(why);
        if (!ReadVertices(item, 3, mesh.get()) || !Floats(item, "uvs", true, &mesh->regionUVs) ||
            !Colour(item, "color", true, &mesh->color)) {
            return false;
        }
        if (mesh->regionUVs.size() != mesh->vertices.size())
            return Fail("\"uvs\" and \"vertices\" differ in count");
        json_object* triangles = nullptr;
        if (!Array(item, "triangles", true, &triangles)) return false;
        const size_t n = json_object_array_length(triangles);
        if (n == 0 || n % 3 != 0) return Fail("\"triangles\" is not a whole number of triangles");
        const int64_t vertexCount = mesh->VertexCount();
        mesh->triangles.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            json_object* index = json_object_array_get_idx(triangles, i);
            int64_t value = json_object_is_type(index, json_type_int) ? json_object_get_int64(index) : -1;
            if (value < 0 || value >= vertexCount)
                return Fail("\"triangles\" names a vertex the mesh does not have");
            mesh->triangles.push_back(static_cast<uint32_t>(value));
        }
        mesh->UpdateUVs();
        made = std::move(mesh);
    } else if (type == "boundingbox") {
        auto box = std::make_shared<BoundingBoxAttachment>(name);
        if (!ReadVertices(item, 3, box.get())) return false;
        made = std::move(box);
    } else if (type == "clipping") {
        auto clip = std::make_shared<ClippingAttachment>(name);
        std::string end;
        if (!ReadVertices(item, 3, clip.get()) || !String(item, "end", false, &end)) return false;
        if (!end.empty()) {
            clip->endSlot = Find(slots_, end);
            if (!clip->endSlot) return Fail("end slot \"" + end + "\" does not exist");
        }
        made = std::move(clip);
    } else if (type == "path") {
        auto pathAttachment = std::make_shared<PathAttachment>(name);
        json_object* closed = nullptr;
        if (!ReadVertices(item, 0, pathAttachment.get())) return false;
        if (json_object_object_get_ex(item, "closed", &closed) && closed) {
            if (!json_object_is_type(closed, json_type_boolean))
                return Fail("\"closed\" is not true or false");
            pathAttachment->closed = json_object_get_boolean(closed);
        }
        made = std::move(pathAttachment);
    } else if (type == "point") {
        auto point = std::make_shared<PointAttachment>(name);
        if (!Float(item, "x", &point->x) || !Float(item, "y", &point->y) ||
            !Float(item, "rotation", &point->rotation)) {
            return false;
        }
        made = std::move(point);
    } else {
        return Fail("type \"" + type + "\" is not region, mesh, boundingbox, clipping, path or point");
    }
    skin->SetAttachment(slot->index, name, std::move(made));
    return true;
}

bool Reader::ReadSkins(json_object* root) {
    json_object* list = nullptr;
    where_ = "skins";
    if (!Array(root, "skins", false, &list)) return false;
    const size_t n = list ? json_object_array_length(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        where_ = "skin " + std::to_string(i);
        if (!Object(item, "the skin")) return false;
        std::string name;
        if (!Name(item, "name", &name)) return false;
        where_ = "skin \"" + name + "\"";
        if (Find(skins_, name)) return Fail("the name repeats");
        auto skin = std::make_unique<Skin>(name);
        skins_.emplace(skin->Name(), skin.get());
        json_object* attachments = nullptr;
        if (!Array(item, "attachments", false, &attachments)) return false;
        const size_t count = attachments ? json_object_array_length(attachments) : 0;
        for (size_t k = 0; k < count; ++k) {
            where_ = "skin \"" + name + "\", attachment " + std::to_string(k);
            if (!ReadAttachment(json_object_array_get_idx(attachments, k), skin.get())) return false;
        }
        if (name == "default") data_->defaultSkin = skin.get();
        data_->skins.push_back(std::move(skin));
    }
    return true;
}

// -- Animations --------------------------------------------------------------------------------

bool Reader::ReadTimeline(json_object* item, Animation* animation) {
    if (!Object(item, "the timeline")) return false;
    std::string type, targetName;
    if (!Name(item, "type", &type)) return false;
    Timeline timeline;
    bool onBone = true;
    if (type == "rotate") {
        timeline.type = TimelineType::Rotate;
    } else if (type == "translate") {
        timeline.type = TimelineType::Translate;
    } else if (type == "scale") {
        timeline.type = TimelineType::Scale;
    } else if (type == "color") {
        timeline.type = TimelineType::Color, onBone = false;
    } else if (type == "attachment") {
        timeline.type = TimelineType::Attachment, onBone = false;
    } else {
        return Fail("type \"" + type + "\" is not rotate, translate, scale, color or attachment");
    }
    if (!Name(item, onBone ? "bone" : "slot", &targetName)) return false;
    if (onBone) {
        const BoneData* bone = Find(bones_, targetName);
        if (!bone) return Fail("bone \"" + targetName + "\" does not exist");
        timeline.target = bone->index;
    } else {
        const SlotData* slot = Find(slots_, targetName);
        if (!slot) return Fail("slot \"" + targetName + "\" does not exist");
        timeline.target = slot->index;
    }
    where_ += ", " + type + " of \"" + targetName + "\"";
    json_object* keys = nullptr;
    if (!Array(item, "keys", true, &keys)) return false;
    const size_t n = json_object_array_length(keys);
    if (n == 0) return Fail("a timeline needs a key");
    const std::string at = where_;
    for (size_t i = 0; i < n; ++i) {
        json_object* key = json_object_array_get_idx(keys, i);
        where_ = at + ", key " + std::to_string(i);
        if (!Object(key, "the key")) return false;
        float time = 0;
        std::string curve;
        if (!Float(key, "time", &time) || !String(key, "curve", false, &curve)) return false;
        if (time < 0 || (!timeline.times.empty() && time < timeline.times.back())) {
            return Fail("\"time\" is negative or before the key ahead of it");
        }
        if (!curve.empty() && curve != "linear" && curve != "stepped")
            return Fail("curve \"" + curve + "\" is not linear or stepped");
        timeline.times.push_back(time);
        timeline.stepped.push_back(curve == "stepped");
        switch (timeline.type) {
        case TimelineType::Rotate: {
            float angle = 0;
            if (!Float(key, "angle", &angle)) return false;
            timeline.values.push_back(angle);
            break;
        }
        case TimelineType::Translate:
        case TimelineType::Scale: {
            float x = timeline.type == TimelineType::Scale ? 1.0f : 0.0f, y = x;
            if (!Float(key, "x", &x) || !Float(key, "y", &y)) return false;
            timeline.values.insert(timeline.values.end(), {x, y});
            break;
        }
        case TimelineType::Color: {
            Color c;
            if (!Colour(key, "color", true, &c)) return false;
            timeline.values.insert(timeline.values.end(), {c.r, c.g, c.b, c.a});
            break;
        }
        default: {
            std::string name; // null or missing: no attachment
            if (Has(key, "name") && !String(key, "name", true, &name)) return false;
            timeline.names.push_back(std::move(name));
            break;
        }
        }
    }
    animation->duration = std::max(animation->duration, timeline.times.back());
    animation->timelines.push_back(std::move(timeline));
    return true;
}

bool Reader::ReadEventKeys(json_object* list, Animation* animation) {
    const size_t n = json_object_array_length(list);
    if (n == 0) return true;
    Timeline timeline;
    timeline.type = TimelineType::Event;
    const std::string at = where_;
    for (size_t i = 0; i < n; ++i) {
        json_object* key = json_object_array_get_idx(list, i);
        where_ = at + ", event key " + std::to_string(i);
        if (!Object(key, "the event key")) return false;
        std::string name;
        Event event;
        if (!Name(key, "name", &name) || !Float(key, "time", &event.time)) return false;
        event.data = Find(events_, name);
        if (!event.data) return Fail("event \"" + name + "\" does not exist");
        if (event.time < 0 || (!timeline.times.empty() && event.time < timeline.times.back())) {
            return Fail("\"time\" is negative or before the key ahead of it");
        }
        event.intValue = event.data->intValue;
        event.floatValue = event.data->floatValue;
        event.hasString = Has(key, "string");
        if (!Int(key, "int", &event.intValue) || !Float(key, "float", &event.floatValue) ||
            !String(key, "string", false, &event.stringValue)) {
            return false;
        }
        timeline.times.push_back(event.time);
        timeline.events.push_back(std::move(event));
    }
    animation->duration = std::max(animation->duration, timeline.times.back());
    animation->timelines.push_back(std::move(timeline));
    return true;
}

bool Reader::ReadAnimations(json_object* root) {
    json_object* list = nullptr;
    where_ = "animations";
    if (!Array(root, "animations", false, &list)) return false;
    const size_t n = list ? json_object_array_length(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        where_ = "animation " + std::to_string(i);
        if (!Object(item, "the animation")) return false;
        auto animation = std::make_unique<Animation>();
        if (!Name(item, "name", &animation->name)) return false;
        const std::string at = "animation \"" + animation->name + "\"";
        where_ = at;
        if (!animations_.emplace(animation->name, animation.get()).second) return Fail("the name repeats");
        json_object* timelines = nullptr;
        json_object* events = nullptr;
        if (!Array(item, "timelines", false, &timelines) || !Array(item, "events", false, &events))
            return false;
        const size_t count = timelines ? json_object_array_length(timelines) : 0;
        for (size_t k = 0; k < count; ++k) {
            where_ = at + ", timeline " + std::to_string(k);
            if (!ReadTimeline(json_object_array_get_idx(timelines, k), animation.get())) return false;
        }
        where_ = at;
        if (events && !ReadEventKeys(events, animation.get())) return false;
        data_->animations.push_back(std::move(animation));
    }
    return true;
}

std::unique_ptr<SkeletonData> Reader::Read(json_object* root) {
    where_.clear();
    if (!Object(root, "the skeleton")) return nullptr;
    data_ = std::make_unique<SkeletonData>();
    if (!ReadBones(root) || !ReadSlots(root) || !ReadSkins(root) || !ReadEvents(root) ||
        !ReadAnimations(root)) {
        return nullptr;
    }
    return std::move(data_);
}

} // namespace

std::unique_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(const char* text, size_t length) {
    error_.clear();
    if (!text || length == 0) {
        error_ = "the skeleton text is empty";
        return nullptr;
    }
    if (length > static_cast<size_t>(INT32_MAX)) {
        error_ = "the skeleton text is too long";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    json_tokener_set_flags(tokener, JSON_TOKENER_STRICT);
    JsonPtr root(json_tokener_parse_ex(tokener, text, static_cast<int>(length)));
    json_tokener_error status = json_tokener_get_error(tokener);
    size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    if (!root) {
        error_ = status == json_tokener_continue
                     ? "the skeleton text ends too soon"
                     : std::string("the skeleton text is not JSON: ") + json_tokener_error_desc(status);
        return nullptr;
    }
    for (size_t i = end; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
            error_ = "the skeleton text goes on after its end";
            return nullptr;
        }
    }
    Reader reader(atlas_, &error_);
    return reader.Read(root.get());
}

} // namespace skel
