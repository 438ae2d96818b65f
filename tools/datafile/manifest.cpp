#include "manifest.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <variant>
#include <vector>

namespace datafile {

namespace {

// One argument of a line: a bare or quoted text, or key=value (the key never quoted).
struct Token {
    std::string key; // empty for a positional argument
    std::string value;
};

// A key=value field of some record, and where its value goes.
struct Field {
    const char* key;
    std::variant<int32_t*, uint32_t*, float*, bool*, std::string*, Ref*, int16_t*> target;
};

const std::pair<const char*, int32_t> kEventTypes[] = {
    {"Create", kEventCreate},     {"Destroy", kEventDestroy},       {"Alarm", kEventAlarm},
    {"Step", kEventStep},         {"Collision", kEventCollision},   {"Keyboard", kEventKeyboard},
    {"Mouse", kEventMouse},       {"Other", kEventOther},           {"Draw", kEventDraw},
    {"KeyPress", kEventKeyPress}, {"KeyRelease", kEventKeyRelease}, {"CleanUp", kEventCleanUp},
    {"Gesture", kEventGesture},   {"PreCreate", kEventPreCreate},
};

const std::pair<const char*, int32_t> kLayerTypes[] = {
    {"background", kLayerBackground}, {"instances", kLayerInstances}, {"assets", kLayerAssets},
    {"tiles", kLayerTiles},           {"effect", kLayerEffect},
};

bool IsInteger(const std::string& s) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Reads a manifest line by line. The first error sticks: later values are ignored and parsing
// stops at the end of the line that failed.
class Parser {
public:
    Parser(std::string_view text, const std::string& baseDir, DataFileWriter& w)
        : text_(text), baseDir_(baseDir), w_(w) {}

    bool Run(std::string& error) {
        while (Ok() && NextLine()) TopLevel();
        if (Ok()) ResolveRoomOrder();
        if (Ok()) return true;
        error = std::to_string(lineNumber_) + ": " + error_;
        return false;
    }

private:
    bool Ok() const { return error_.empty(); }
    void Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
    }

    // ---- lines and tokens

    bool NextLine() {
        while (!text_.empty()) {
            size_t end = text_.find('\n');
            std::string_view line = text_.substr(0, end);
            text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
            ++lineNumber_;
            Tokenize(line);
            if (!Ok()) return false;
            if (tokens_.empty()) continue;
            if (!tokens_[0].key.empty()) Fail("a line starts with a keyword, not key=value");
            return Ok();
        }
        return false;
    }

    void Tokenize(std::string_view line) {
        tokens_.clear();
        size_t i = 0;
        while (true) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            if (i >= line.size() || line[i] == '#') return;
            Token t;
            std::string text;
            bool quoted = false;
            for (; i < line.size(); ++i) {
                char c = line[i];
                if (quoted) {
                    if (c == '\\' && i + 1 < line.size())
                        text += line[++i];
                    else if (c == '"')
                        quoted = false;
                    else
                        text += c;
                } else if (c == ' ' || c == '\t' || c == '\r') {
                    break;
                } else if (c == '"') {
                    quoted = true;
                } else if (c == '=' && t.key.empty() && !text.empty()) {
                    t.key = std::move(text);
                    text.clear();
                } else {
                    text += c;
                }
            }
            if (quoted) return Fail("unterminated quoted text");
            t.value = std::move(text);
            tokens_.push_back(std::move(t));
        }
    }

    const std::string& Keyword() const { return tokens_[0].value; }

    const std::string& Arg(size_t i) {
        static const std::string kEmpty;
        if (i >= tokens_.size() || !tokens_[i].key.empty()) {
            Fail(Keyword() + ": missing argument " + std::to_string(i));
            return kEmpty;
        }
        return tokens_[i].value;
    }

    void ExpectArgs(size_t n) {
        if (tokens_.size() != n + 1) return Fail(Keyword() + " takes " + std::to_string(n) + " argument(s)");
        for (size_t i = 1; i < tokens_.size(); ++i)
            if (!tokens_[i].key.empty())
                return Fail(Keyword() + ": unexpected key \"" + tokens_[i].key + "\"");
    }

    // ---- values

    int64_t Integer(const std::string& s, int64_t lo, int64_t hi) {
        std::string_view v = s;
        bool negative = !v.empty() && v[0] == '-';
        if (negative) v.remove_prefix(1);
        int base = 10;
        if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
            base = 16;
            v.remove_prefix(2);
        }
        if (v.empty() || v.size() > 20) return Fail("\"" + s + "\" is not a number"), 0;
        uint64_t n = 0;
        for (char c : v) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
            if (d >= base) return Fail("\"" + s + "\" is not a number"), 0;
            if (n > (UINT64_MAX - d) / base) return Fail("\"" + s + "\" is out of range"), 0;
            n = n * base + d;
        }
        if (negative ? n > uint64_t(INT64_MAX) + 1 : n > uint64_t(INT64_MAX)) {
            // Only 64-bit words written in hexadecimal use the top bit.
            if (negative || base != 16 || hi != INT64_MAX) return Fail("\"" + s + "\" is out of range"), 0;
            return static_cast<int64_t>(n);
        }
        int64_t value = negative ? static_cast<int64_t>(0 - n) : static_cast<int64_t>(n);
        if (value < lo || value > hi) return Fail("\"" + s + "\" is out of range"), 0;
        return value;
    }

    int32_t Int(const std::string& s) { return static_cast<int32_t>(Integer(s, INT32_MIN, INT32_MAX)); }
    // Flags and colours: any 32-bit pattern, written signed or unsigned.
    uint32_t Word(const std::string& s) { return static_cast<uint32_t>(Integer(s, INT32_MIN, UINT32_MAX)); }
    uint64_t Word64(const std::string& s) { return static_cast<uint64_t>(Integer(s, INT64_MIN, INT64_MAX)); }

    float Float(const std::string& s) {
        errno = 0;
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        if (s.empty() || *end != 0 || errno != 0 || !std::isfinite(f))
            return Fail("\"" + s + "\" is not a number"), 0;
        return f;
    }

    bool Bool(const std::string& s) {
        if (s == "1" || s == "true") return true;
        if (s != "0" && s != "false") Fail("\"" + s + "\" is not 0, 1, true or false");
        return false;
    }

    // A code or object reference: an integer is an index (-1 none), anything else a name.
    Ref RefOf(const std::string& s) { return IsInteger(s) ? Ref(Int(s)) : Ref(s); }

    void SetField(const Field& f, const std::string& value) {
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    *p = Int(value);
                else if constexpr (std::is_same_v<T, uint32_t>)
                    *p = Word(value);
                else if constexpr (std::is_same_v<T, float>)
                    *p = Float(value);
                else if constexpr (std::is_same_v<T, bool>)
                    *p = Bool(value);
                else if constexpr (std::is_same_v<T, std::string>)
                    *p = value;
                else if constexpr (std::is_same_v<T, Ref>)
                    *p = RefOf(value);
                else
                    *p = static_cast<int16_t>(Integer(value, INT16_MIN, INT16_MAX));
            },
            f.target);
    }

    // Applies every key=value token from position `from`; a positional token there is an error.
    void ApplyFields(size_t from, std::initializer_list<Field> fields) {
        for (size_t i = from; i < tokens_.size() && Ok(); ++i) {
            const Token& t = tokens_[i];
            if (t.key.empty()) return Fail("unexpected \"" + t.value + "\": expected key=value");
            const Field* match = nullptr;
            for (const Field& f : fields)
                if (t.key == f.key) match = &f;
            if (!match) return Fail("unknown key \"" + t.key + "\"");
            SetField(*match, t.value);
        }
    }

    // A property line "key value" of a block, looked up in a table of fields.
    bool ApplyProperty(std::initializer_list<Field> fields) {
        for (const Field& f : fields) {
            if (Keyword() != f.key) continue;
            ExpectArgs(1);
            if (Ok()) SetField(f, tokens_[1].value);
            return true;
        }
        return false;
    }

    template <size_t N>
    int32_t Named(const std::pair<const char*, int32_t> (&table)[N], const std::string& s, const char* what) {
        for (auto [name, value] : table)
            if (s == name) return value;
        if (IsInteger(s)) return Int(s);
        Fail(std::string("unknown ") + what + " \"" + s + "\"");
        return -1;
    }

    // Runs `line` for each line of a block up to its "end".
    template <class F>
    void Block(const char* what, F line) {
        int start = lineNumber_;
        while (Ok()) {
            if (!NextLine()) {
                if (Ok())
                    Fail(std::string(what) + " opened on line " + std::to_string(start) + " has no \"end\"");
                return;
            }
            if (Keyword() == "end") return ExpectArgs(0);
            line();
        }
    }

    // ---- the manifest's lines

    void TopLevel() {
        const std::string& k = Keyword();
        if (k == "version") {
            ExpectArgs(1);
            if (Ok()) w_.Gen8().version = static_cast<uint8_t>(Integer(Arg(1), 0, 255));
        } else if (k == "compiled_list") {
            ExpectArgs(1);
            if (Ok()) CompiledList(Arg(1));
        } else if (k == "compiled") {
            if (tokens_.size() < 2) return Fail("compiled takes one or more names");
            for (size_t i = 1; i < tokens_.size() && Ok(); ++i) w_.AddCode(Arg(i));
        } else if (k == "header") {
            ExpectArgs(0);
            Header();
        } else if (k == "options") {
            ExpectArgs(0);
            Options();
        } else if (k == "script") {
            Ref code;
            const std::string& name = Arg(1);
            ApplyFields(2, {{"code", &code}});
            if (Ok()) w_.AddScript(name, code);
        } else if (k == "global_init" || k == "game_end") {
            ExpectArgs(1);
            if (!Ok()) return;
            if (k == "global_init")
                w_.AddGlobalInit(RefOf(Arg(1)));
            else
                w_.AddGameEnd(RefOf(Arg(1)));
        } else if (k == "shader") {
            Shader();
        } else if (k == "timeline") {
            ExpectArgs(1);
            if (!Ok()) return;
            TimelineDef& t = w_.AddTimeline(Arg(1));
            Block("timeline", [&] {
                if (Keyword() != "moment") return Fail("unknown timeline line \"" + Keyword() + "\"");
                ExpectArgs(2);
                if (Ok()) t.Moment(Int(Arg(1)), RefOf(Arg(2)));
            });
        } else if (k == "object") {
            ExpectArgs(1);
            if (Ok()) Object(w_.AddObject(Arg(1)));
        } else if (k == "room") {
            ExpectArgs(1);
            if (Ok()) Room(w_.AddRoom(Arg(1)));
        } else if (k == "script_gap" || k == "timeline_gap" || k == "object_gap" || k == "room_gap" ||
                   k == "shader_gap") {
            ExpectArgs(0);
            if (!Ok()) return;
            if (k == "script_gap")
                w_.AddScriptGap();
            else if (k == "shader_gap")
                w_.AddShaderGap();
            else if (k == "timeline_gap")
                w_.AddTimelineGap();
            else if (k == "object_gap")
                w_.AddObjectGap();
            else
                w_.AddRoomGap();
        } else {
            Fail("unknown keyword \"" + k + "\"");
        }
    }

    // shader NAME VERTEX PIXEL [kind=N]: the two stages' GLSL files, relative to the manifest.
    void Shader() {
        if (tokens_.size() < 4) return Fail("shader takes a name and the vertex and pixel files");
        std::string sources[2];
        for (int stage = 0; stage < 2 && Ok(); ++stage) {
            std::string path = Arg(2 + stage);
            if (!path.empty() && path[0] != '/' && !baseDir_.empty()) path = baseDir_ + "/" + path;
            if (!ReadWholeFile(path, sources[stage]))
                return Fail("cannot read the shader source \"" + path + "\"");
        }
        uint32_t kind = 0;
        ApplyFields(4, {{"kind", &kind}});
        if (Ok()) w_.AddShader(Arg(1), sources[0], sources[1]).kind = kind;
    }

    void CompiledList(std::string path) {
        if (!path.empty() && path[0] != '/' && !baseDir_.empty()) path = baseDir_ + "/" + path;
        std::string listText, listError;
        CompiledNames names;
        if (!ReadWholeFile(path, listText)) return Fail("cannot read the compiled list \"" + path + "\"");
        if (!ParseCompiledNames(listText, names, listError)) return Fail(path + ": " + listError);
        w_.SetCompiledFunctions(names);
    }

    void Header() {
        Gen8Header& h = w_.Gen8();
        Block("header", [&] {
            const std::string& k = Keyword();
            if (k == "window") {
                ExpectArgs(2);
                if (!Ok()) return;
                h.windowWidth = Int(Arg(1));
                h.windowHeight = Int(Arg(2));
            } else if (k == "last_instance") {
                ExpectArgs(1);
                if (Ok()) h.lastInstanceId = Int(Arg(1));
            } else if (k == "room_order") {
                roomOrder_.clear();
                for (size_t i = 1; i < tokens_.size() && Ok(); ++i) roomOrder_.push_back(Arg(i));
                explicitRoomOrder_ = true;
            } else if (k == "option_flags2") {
                ExpectArgs(1);
                if (Ok()) h.optionFlags2 = Word64(Arg(1));
            } else if (k == "debug_log_off") {
                ExpectArgs(1);
                if (Ok()) h.debugLogOff = static_cast<uint8_t>(Integer(Arg(1), 0, 255));
            } else if (k == "game_id") {
                if (tokens_.size() < 2 || tokens_.size() > 6) return Fail("game_id takes one to five words");
                for (size_t i = 1; i < tokens_.size() && Ok(); ++i) h.gameIdWords[i - 1] = Word(Arg(i));
            } else if (!ApplyProperty({{"project", &h.projectName},
                                       {"display", &h.displayName},
                                       {"config", &h.configName},
                                       {"flags", &h.optionFlags},
                                       {"speed", &h.gameSpeed},
                                       {"last_tile", &h.lastTileId}})) {
                Fail("unknown header line \"" + k + "\"");
            }
        });
    }

    void ResolveRoomOrder() {
        if (!explicitRoomOrder_) return;
        std::vector<int32_t> order;
        for (const std::string& r : roomOrder_) {
            int32_t index = IsInteger(r) ? Int(r) : w_.RoomIndex(r);
            if (index < 0 && !IsInteger(r)) return Fail("room_order: no room is named \"" + r + "\"");
            order.push_back(index);
        }
        w_.Gen8().roomOrder = std::move(order);
    }

    void Options() {
        GameOptions& o = w_.Options();
        Block("options", [&] {
            const std::string& k = Keyword();
            if (k == "flags") {
                ExpectArgs(1);
                if (Ok()) o.flags = Word64(Arg(1));
            } else if (k == "constant") {
                ExpectArgs(2);
                if (Ok()) o.constants.emplace_back(Arg(1), Arg(2));
            } else if (!ApplyProperty({{"window_colour", &o.windowColour}})) {
                Fail("unknown options line \"" + k + "\"");
            }
        });
    }

    void Object(ObjectDef& o) {
        Block("object", [&] {
            const std::string& k = Keyword();
            ObjectPhysics& p = o.physics;
            if (k == "event") {
                ExpectArgs(3);
                if (!Ok()) return;
                int32_t type = Named(kEventTypes, Arg(1), "event type");
                o.events.push_back({type, RefOf(Arg(2)), RefOf(Arg(3))});
            } else if (k == "physics") {
                p.enabled = true;
                ApplyFields(1, {{"enabled", &p.enabled},
                                {"sensor", &p.sensor},
                                {"shape", &p.shape},
                                {"density", &p.density},
                                {"restitution", &p.restitution},
                                {"group", &p.group},
                                {"linear_damping", &p.linearDamping},
                                {"angular_damping", &p.angularDamping},
                                {"friction", &p.friction},
                                {"awake", &p.awake},
                                {"kinematic", &p.kinematic}});
            } else if (k == "vertex") {
                ExpectArgs(2);
                if (Ok()) p.vertices.emplace_back(Float(Arg(1)), Float(Arg(2)));
            } else if (!ApplyProperty({{"sprite", &o.sprite},
                                       {"visible", &o.visible},
                                       {"managed", &o.managed},
                                       {"solid", &o.solid},
                                       {"depth", &o.depth},
                                       {"persistent", &o.persistent},
                                       {"parent", &o.parent},
                                       {"mask", &o.mask}})) {
                Fail("unknown object line \"" + k + "\"");
            }
        });
    }

    void Room(RoomDef& r) {
        Block("room", [&] {
            const std::string& k = Keyword();
            if (k == "size") {
                ExpectArgs(2);
                if (!Ok()) return;
                r.width = Int(Arg(1));
                r.height = Int(Arg(2));
            } else if (k == "physics") {
                r.physicsWorld = true;
                ApplyFields(1, {{"enabled", &r.physicsWorld},
                                {"gravity_x", &r.gravityX},
                                {"gravity_y", &r.gravityY},
                                {"pix_to_meters", &r.pixToMeters}});
            } else if (k == "view") {
                RoomViewDef& v = r.views.emplace_back();
                ApplyFields(1, {{"visible", &v.visible},
                                {"xview", &v.xview},
                                {"yview", &v.yview},
                                {"wview", &v.wview},
                                {"hview", &v.hview},
                                {"xport", &v.xport},
                                {"yport", &v.yport},
                                {"wport", &v.wport},
                                {"hport", &v.hport},
                                {"hborder", &v.hborder},
                                {"vborder", &v.vborder},
                                {"hspeed", &v.hspeed},
                                {"vspeed", &v.vspeed},
                                {"object", &v.object}});
            } else if (k == "instance") {
                const std::string& object = Arg(1);
                int32_t x = Int(Arg(2)), y = Int(Arg(3));
                if (!Ok()) return;
                RoomInstanceDef& i = r.Instance(x, y, RefOf(object));
                ApplyFields(4, {{"id", &i.id},
                                {"creation", &i.creationCode},
                                {"pre_creation", &i.preCreationCode},
                                {"xscale", &i.xscale},
                                {"yscale", &i.yscale},
                                {"image_speed", &i.imageSpeed},
                                {"image_index", &i.imageIndex},
                                {"colour", &i.colour},
                                {"angle", &i.angle},
                                {"layer", &i.layer}});
            } else if (k == "layer") {
                Layer(r);
            } else if (k == "creation_order") {
                std::vector<int32_t> order;
                for (size_t i = 1; i < tokens_.size() && Ok(); ++i) order.push_back(Int(Arg(i)));
                r.creationOrder = std::move(order);
            } else if (!ApplyProperty({{"caption", &r.caption},
                                       {"speed", &r.speed},
                                       {"persistent", &r.persistent},
                                       {"enable_views", &r.enableViews},
                                       {"clear_viewport", &r.clearViewportBackground},
                                       {"clear_display", &r.clearDisplayBuffer},
                                       {"level", &r.level},
                                       {"creation_code", &r.creationCode}})) {
                Fail("unknown room line \"" + k + "\"");
            }
        });
    }

    // layer NAME TYPE key=value...
    void Layer(RoomDef& r) {
        const std::string& name = Arg(1);
        int32_t type = Named(kLayerTypes, Arg(2), "layer type");
        if (!Ok()) return;
        RoomLayerDef& l = r.Layer(name, type, 0);
        LayerBackgroundDef& b = l.background;
        std::string cells;
        ApplyFields(3, {{"id", &l.id},
                        {"depth", &l.depth},
                        {"x", &l.xoffset},
                        {"y", &l.yoffset},
                        {"hspeed", &l.hspeed},
                        {"vspeed", &l.vspeed},
                        {"visible", &l.visible},
                        {"effect", &l.effectType},
                        {"effect_enabled", &l.effectEnabled},
                        {"background_visible", &b.visible},
                        {"foreground", &b.foreground},
                        {"sprite", &b.sprite},
                        {"htiled", &b.htiled},
                        {"vtiled", &b.vtiled},
                        {"stretch", &b.stretch},
                        {"colour", &b.colour},
                        {"image_index", &b.imageIndex},
                        {"image_speed", &b.imageSpeed},
                        {"speed_type", &b.speedType},
                        {"tileset", &l.tiles.tileset},
                        {"width", &l.tiles.width},
                        {"height", &l.tiles.height},
                        {"cells", &cells}});
        std::stringstream list(cells);
        for (std::string cell; Ok() && std::getline(list, cell, ',');) l.tiles.cells.push_back(Word(cell));
    }

    std::string_view text_;
    std::string baseDir_;
    DataFileWriter& w_;
    std::vector<Token> tokens_;
    int lineNumber_ = 0;
    std::string error_;
    std::vector<std::string> roomOrder_;
    bool explicitRoomOrder_ = false;
};

} // namespace

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

bool ParseManifest(std::string_view text, const std::string& baseDir, DataFileWriter& writer,
                   std::string& error) {
    return Parser(text, baseDir, writer).Run(error);
}

bool LoadManifest(const std::string& path, DataFileWriter& writer, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    size_t slash = path.rfind('/');
    std::string baseDir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!ParseManifest(text, baseDir, writer, error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

} // namespace datafile
