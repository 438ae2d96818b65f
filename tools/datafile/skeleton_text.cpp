// Writes the skeleton and atlas texts. Numbers keep every bit of a float (%.9g); colours are
// hexadecimal texts; optional fields left at their defaults are left out.
#include "datafile/skeleton_text.h"

#include <cstdio>
#include <initializer_list>

namespace datafile {

namespace {

class JsonOut {
public:
    std::string text;

    void Raw(const std::string& s) { text += s; }
    void Quoted(const std::string& s) {
        text += '"';
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
            } else {
                text += static_cast<char>(c);
            }
        }
        text += '"';
    }
    void Number(double v) {
        char s[32];
        std::snprintf(s, sizeof s, "%.9g", v);
        text += s;
    }
    void Hex(uint32_t v, int digits) {
        char s[16];
        std::snprintf(s, sizeof s, "\"%0*x\"", digits, v);
        text += s;
    }
    // Opens a field of an object: the separator when it is not the first, then "key":.
    void Key(const char* key, bool* first) {
        if (!*first) text += ", ";
        *first = false;
        Quoted(key);
        text += ": ";
    }
    void Field(const char* key, const std::string& v, bool* first) { Key(key, first), Quoted(v); }
    void Field(const char* key, double v, bool* first) { Key(key, first), Number(v); }
    void Numbers(const char* key, const std::vector<float>& v, bool* first) {
        Key(key, first);
        text += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) text += ", ";
            Number(v[i]);
        }
        text += ']';
    }
};

template <typename T, typename F>
void List(JsonOut& out, const char* key, const std::vector<T>& items, F each, bool* first,
          const char* indent) {
    out.Key(key, first);
    out.Raw("[");
    for (size_t i = 0; i < items.size(); ++i) {
        out.Raw(i ? ",\n" : "\n");
        out.Raw(indent);
        out.Raw("{");
        bool inner = true;
        each(items[i], &inner);
        out.Raw("}");
    }
    out.Raw("]");
}

} // namespace

std::string SkeletonJsonText(const SkeletonDef& skeleton) {
    JsonOut out;
    out.Raw("{");
    bool top = true;
    List(
        out, "bones", skeleton.bones,
        [&](const SkeletonBoneDef& b, bool* f) {
            out.Field("name", b.name, f);
            if (!b.parent.empty()) out.Field("parent", b.parent, f);
            out.Field("length", b.length, f);
            out.Field("x", b.x, f);
            out.Field("y", b.y, f);
            out.Field("rotation", b.rotation, f);
            out.Field("scaleX", b.scaleX, f);
            out.Field("scaleY", b.scaleY, f);
        },
        &top, "  ");
    out.Raw("\n");
    List(
        out, "slots", skeleton.slots,
        [&](const SkeletonSlotDef& s, bool* f) {
            out.Field("name", s.name, f);
            out.Field("bone", s.bone, f);
            out.Key("color", f), out.Hex(s.color, 8);
            if (s.dark) out.Key("dark", f), out.Hex(*s.dark & 0xFFFFFF, 6);
            if (!s.attachment.empty()) out.Field("attachment", s.attachment, f);
            if (!s.blend.empty()) out.Field("blend", s.blend, f);
        },
        &top, "  ");
    out.Raw("\n");
    List(
        out, "skins", skeleton.skins,
        [&](const SkeletonSkinDef& skin, bool* f) {
            out.Field("name", skin.name, f);
            List(
                out, "attachments", skin.attachments,
                [&](const SkeletonAttachmentDef& a, bool* g) {
                    out.Field("slot", a.slot, g);
                    out.Field("name", a.name, g);
                    out.Field("type", a.type, g);
                    if (!a.path.empty()) out.Field("path", a.path, g);
                    if (a.type == "region" || a.type == "point") {
                        out.Field("x", a.x, g);
                        out.Field("y", a.y, g);
                        out.Field("rotation", a.rotation, g);
                    }
                    if (a.type == "region") {
                        out.Field("scaleX", a.scaleX, g);
                        out.Field("scaleY", a.scaleY, g);
                        if (a.width) out.Field("width", *a.width, g);
                        if (a.height) out.Field("height", *a.height, g);
                    }
                    if (a.color) out.Key("color", g), out.Hex(*a.color, 8);
                    if (a.type != "region" && a.type != "point") out.Numbers("vertices", a.vertices, g);
                    if (a.type == "mesh") {
                        out.Numbers("uvs", a.uvs, g);
                        out.Numbers("triangles", std::vector<float>(a.triangles.begin(), a.triangles.end()),
                                    g);
                    }
                    if (!a.end.empty()) out.Field("end", a.end, g);
                    if (a.type == "path") out.Key("closed", g), out.Raw(a.closed ? "true" : "false");
                },
                f, "      ");
        },
        &top, "  ");
    out.Raw("\n");
    List(
        out, "events", skeleton.events,
        [&](const SkeletonEventDef& e, bool* f) {
            out.Field("name", e.name, f);
            out.Field("int", e.intValue, f);
            out.Field("float", e.floatValue, f);
            out.Field("string", e.stringValue, f);
        },
        &top, "  ");
    out.Raw("\n");
    List(
        out, "animations", skeleton.animations,
        [&](const SkeletonAnimationDef& a, bool* f) {
            out.Field("name", a.name, f);
            List(
                out, "timelines", a.timelines,
                [&](const SkeletonTimelineDef& t, bool* g) {
                    out.Field("type", t.type, g);
                    bool onSlot = t.type == "color" || t.type == "attachment";
                    out.Field(onSlot ? "slot" : "bone", t.target, g);
                    List(
                        out, "keys", t.keys,
                        [&](const SkeletonKeyDef& k, bool* h) {
                            out.Field("time", k.time, h);
                            if (k.stepped) out.Field("curve", std::string("stepped"), h);
                            if (t.type == "rotate") {
                                out.Field("angle", k.angle, h);
                            } else if (t.type == "color") {
                                out.Key("color", h), out.Hex(k.color, 8);
                            } else if (t.type == "attachment") {
                                out.Key("name", h);
                                if (k.name)
                                    out.Quoted(*k.name);
                                else
                                    out.Raw("null");
                            } else {
                                out.Field("x", k.x, h);
                                out.Field("y", k.y, h);
                            }
                        },
                        g, "        ");
                },
                f, "      ");
            out.Raw("\n    ");
            List(
                out, "events", a.events,
                [&](const SkeletonEventKeyDef& e, bool* g) {
                    out.Field("time", e.time, g);
                    out.Field("name", e.name, g);
                    if (e.intValue) out.Field("int", *e.intValue, g);
                    if (e.floatValue) out.Field("float", *e.floatValue, g);
                    if (e.stringValue) out.Field("string", *e.stringValue, g);
                },
                f, "      ");
        },
        &top, "  ");
    out.Raw("}\n");
    return out.text;
}

namespace {

void AppendName(std::string& text, const std::string& name) {
    text += '"';
    for (char c : name) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    text += '"';
}

void AppendNumbers(std::string& text, std::initializer_list<int32_t> numbers) {
    for (int32_t v : numbers) {
        text += ' ';
        text += std::to_string(v);
    }
}

} // namespace

std::string AtlasText(const std::vector<AtlasPageDef>& pages) {
    std::string text;
    for (const AtlasPageDef& page : pages) {
        text += "page ";
        AppendName(text, page.name);
        AppendNumbers(text, {page.width, page.height});
        text += page.pma ? " pma\n" : "\n";
        for (const AtlasRegionDef& r : page.regions) {
            text += "region ";
            AppendName(text, r.name);
            AppendNumbers(text, {r.x, r.y, r.width, r.height});
            if (r.rotate) text += " rotate";
            if (r.trim) {
                text += " trim";
                AppendNumbers(text, {(*r.trim)[0], (*r.trim)[1], (*r.trim)[2], (*r.trim)[3]});
            }
            text += "\n";
        }
    }
    return text;
}

std::vector<uint8_t> SkeletonStoredText(const std::string& text) {
    constexpr uint8_t kSkeletonTextSeed = 0x5B;
    std::vector<uint8_t> stored(text.begin(), text.end());
    uint8_t key = kSkeletonTextSeed;
    for (uint8_t& c : stored) {
        c = static_cast<uint8_t>(c + key);
        key = static_cast<uint8_t>(key * (key + 1));
    }
    return stored;
}

} // namespace datafile
