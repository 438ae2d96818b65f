#include "datafile/shader_blob.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace datafile {
namespace {

// ---- Tokens ----

// Identifiers, numbers and single punctuation characters of the source, comments and preprocessor
// lines left out.
std::vector<std::string> Tokenise(const std::string& source) {
    std::vector<std::string> tokens;
    size_t i = 0;
    bool lineStart = true;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') { // #version, #define ...: to the end of the line
            while (i < source.size() && source[i] != '\n') ++i;
            continue;
        }
        lineStart = false;
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n') ++i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 2;
            continue;
        }
        if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < source.size() &&
                   (isalnum(static_cast<unsigned char>(source[j])) || source[j] == '_' || source[j] == '.')) {
                ++j;
            }
            tokens.push_back(source.substr(i, j - i));
            i = j;
            continue;
        }
        tokens.push_back(std::string(1, c));
        ++i;
    }
    return tokens;
}

bool IsPrecision(const std::string& t) {
    return t == "highp" || t == "mediump" || t == "lowp";
}

bool IsInterpolation(const std::string& t) {
    return t == "flat" || t == "smooth" || t == "noperspective" || t == "centroid" || t == "invariant";
}

// A decimal number of at most 6 digits -> false for anything else.
bool ParseNumber(const std::string& t, uint32_t* out) {
    if (t.empty() || t.size() > 6) return false;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
    }
    *out = static_cast<uint32_t>(std::stoul(t));
    return true;
}

bool ParseCount(const std::string& t, uint32_t* out) {
    return ParseNumber(t, out) && *out > 0;
}

// ---- Types ----

struct BasicType {
    uint32_t type;    // kShaderType*
    uint32_t columns; // vecN: N
    uint32_t rows;    // 1 for scalars and vectors
    bool matrix;
};

bool LookupType(const std::string& name, BasicType* out) {
    static const std::map<std::string, BasicType> kTypes = [] {
        std::map<std::string, BasicType> t;
        const struct {
            const char* prefix;
            const char* scalar;
            uint32_t type;
        } kinds[] = {{"", "float", kShaderTypeFloat},
                     {"i", "int", kShaderTypeInt},
                     {"u", "uint", kShaderTypeUint},
                     {"b", "bool", kShaderTypeBool}};
        for (const auto& k : kinds) {
            t[k.scalar] = {k.type, 1, 1, false};
            for (uint32_t n = 2; n <= 4; ++n)
                t[std::string(k.prefix) + "vec" + std::to_string(n)] = {k.type, n, 1, false};
        }
        for (uint32_t c = 2; c <= 4; ++c) {
            t["mat" + std::to_string(c)] = {kShaderTypeMatrix, c, c, true};
            for (uint32_t r = 2; r <= 4; ++r) {
                t["mat" + std::to_string(c) + "x" + std::to_string(r)] = {kShaderTypeMatrix, c, r, true};
            }
        }
        return t;
    }();
    const auto found = kTypes.find(name);
    if (found == kTypes.end()) return false;
    *out = found->second;
    return true;
}

uint32_t RoundUp(uint32_t v, uint32_t to) {
    return (v + to - 1) / to * to;
}

// Where a member goes in a std140 block and how much of it a write may fill.
struct Placement {
    uint32_t align;
    uint32_t glSize;   // what the member occupies (arrays and matrices in whole 16-byte vectors)
    uint32_t usedSize; // up to its last used component
};

Placement Std140(const BasicType& t, uint32_t elements, bool rowMajor) {
    if (!t.matrix) {
        const uint32_t bytes = 4 * t.columns;
        if (elements == 0) return {t.columns == 1 ? 4u : t.columns == 2 ? 8u : 16u, bytes, bytes};
        return {16, 16 * elements, 16 * (elements - 1) + bytes};
    }
    // A matrix is an array of vectors: its columns, or its rows when row-major.
    const uint32_t vectors = rowMajor ? t.rows : t.columns;
    const uint32_t components = rowMajor ? t.columns : t.rows;
    const uint32_t stride = 16 * vectors;
    const uint32_t used = 16 * (vectors - 1) + 4 * components;
    if (elements == 0) return {16, stride, used};
    return {16, stride * elements, stride * (elements - 1) + used};
}

// ---- Declarations ----

class Parser {
public:
    Parser(std::vector<std::string> tokens, ShaderStage stage, ShaderStageInfo* out)
        : t_(std::move(tokens)), stage_(stage), out_(out) {}

    bool Run(std::string* error) {
        std::map<uint32_t, ShaderBlobInput> inputs;
        while (i_ < t_.size()) {
            if (!Declaration(&inputs)) {
                *error = error_;
                return false;
            }
        }
        for (uint32_t location = 0; location < inputs.size(); ++location) {
            if (!inputs.count(location)) {
                *error = "input locations must run from 0 without gaps (location " +
                         std::to_string(location) + " is missing)";
                return false;
            }
            out_->inputs.push_back(inputs[location]);
        }
        return true;
    }

private:
    const std::string& Peek(size_t ahead = 0) const {
        static const std::string kEnd;
        return i_ + ahead < t_.size() ? t_[i_ + ahead] : kEnd;
    }
    bool Take(const char* text) {
        if (Peek() != text) return false;
        ++i_;
        return true;
    }
    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    // Skips a balanced group opened by the current token ("{" or "(").
    void SkipGroup() {
        const std::string open = Peek();
        const std::string close = open == "{" ? "}" : ")";
        int depth = 0;
        do {
            if (Peek() == open) ++depth;
            if (Peek() == close) --depth;
            ++i_;
        } while (depth > 0 && i_ < t_.size());
    }

    // Skips a declaration or function that declares nothing the tables hold.
    void SkipStatement() {
        while (i_ < t_.size()) {
            if (Peek() == ";") {
                ++i_;
                return;
            }
            if (Peek() == "(") {
                SkipGroup();
                continue;
            }
            if (Peek() == "{") {
                SkipGroup();
                if (Peek() == ";") ++i_; // struct definitions end with one
                return;
            }
            ++i_;
        }
    }

    struct Layout {
        std::set<std::string> flags;
        int location = -1;
    };
    // layout( ... ) at the current token, if any.
    bool ParseLayout(Layout* layout) {
        while (Peek() == "layout") {
            ++i_;
            if (!Take("(")) return Fail("layout without its parentheses");
            while (i_ < t_.size() && Peek() != ")") {
                const std::string name = Peek();
                ++i_;
                if (Take("=")) {
                    uint32_t value = 0;
                    if (!ParseNumber(Peek(), &value))
                        return Fail("layout value of " + name + " must be a number");
                    ++i_;
                    if (name == "location") {
                        layout->location = static_cast<int>(value);
                    } else {
                        return Fail("layout qualifier " + name + " is not supported");
                    }
                } else if (name != ",") {
                    layout->flags.insert(name);
                }
            }
            if (!Take(")")) return Fail("layout without its closing parenthesis");
        }
        return true;
    }

    bool Declaration(std::map<uint32_t, ShaderBlobInput>* inputs) {
        Layout layout;
        if (!ParseLayout(&layout)) return false;
        while (IsInterpolation(Peek()) || IsPrecision(Peek())) ++i_;
        if (Peek() == "uniform") {
            ++i_;
            if (Take(";")) { // layout(...) uniform; sets the blocks' default layout
                defaults_.insert(layout.flags.begin(), layout.flags.end());
                return true;
            }
            while (IsPrecision(Peek())) ++i_;
            if (Peek(1) == "{") {
                layout.flags.insert(defaults_.begin(), defaults_.end());
                return Block(layout);
            }
            return DefaultUniform();
        }
        if (Peek() == "in" && stage_ == ShaderStage::Vertex) {
            ++i_;
            return Input(layout, inputs);
        }
        SkipStatement();
        return true;
    }

    bool DefaultUniform() {
        const std::string type = Peek();
        ++i_;
        if (type != "sampler2D") {
            if (type.find("sampler") != std::string::npos)
                return Fail("only sampler2D samplers are supported");
            return Fail("uniform " + Peek() +
                        " lies outside a uniform block: declare it in a layout(std140) block");
        }
        do {
            const std::string name = Peek();
            ++i_;
            if (Peek() == "[") return Fail("sampler arrays are not supported");
            out_->samplers.push_back({name, static_cast<uint32_t>(out_->samplers.size())});
        } while (Take(","));
        if (!Take(";")) return Fail("sampler declaration without its semicolon");
        return true;
    }

    bool Block(const Layout& layout) {
        const std::string name = Peek();
        i_ += 2; // name and "{"
        if (!layout.flags.count("std140")) return Fail("uniform block " + name + " must be layout(std140)");
        const bool blockRowMajor = layout.flags.count("row_major") != 0;
        const uint32_t buffer = static_cast<uint32_t>(out_->buffers.size());
        uint32_t cursor = 0;
        while (i_ < t_.size() && Peek() != "}") {
            Layout memberLayout;
            if (!ParseLayout(&memberLayout)) return false;
            while (IsPrecision(Peek())) ++i_;
            const bool rowMajor = memberLayout.flags.count("row_major") != 0 ||
                                  (blockRowMajor && !memberLayout.flags.count("column_major"));
            const std::string typeName = Peek();
            ++i_;
            BasicType type;
            if (!LookupType(typeName, &type)) {
                return Fail("member type " + typeName + " of block " + name + " is not supported");
            }
            uint32_t typeElements = 0;
            if (Take("[")) {
                if (!ParseCount(Peek(), &typeElements)) return Fail("array size must be a number above 0");
                ++i_;
                if (!Take("]")) return Fail("array size without its bracket");
            }
            do {
                ShaderBlobUniform u;
                u.name = Peek();
                ++i_;
                u.elements = typeElements;
                if (Take("[")) {
                    if (typeElements) return Fail("arrays of arrays are not supported");
                    if (!ParseCount(Peek(), &u.elements)) return Fail("array size must be a number above 0");
                    ++i_;
                    if (!Take("]")) return Fail("array size without its bracket");
                }
                const Placement p = Std140(type, u.elements, rowMajor);
                u.buffer = buffer;
                u.offset = RoundUp(cursor, p.align);
                u.size = p.usedSize;
                u.type = type.type;
                u.columns = type.columns;
                u.rows = type.rows;
                cursor = u.offset + p.glSize;
                out_->uniforms.push_back(u);
            } while (Take(","));
            if (!Take(";")) return Fail("member declaration of block " + name + " without its semicolon");
        }
        if (!Take("}")) return Fail("uniform block " + name + " without its closing brace");
        if (Peek() != ";") {
            ++i_; // the instance name
            if (Peek() == "[") return Fail("arrays of uniform blocks are not supported");
        }
        if (!Take(";")) return Fail("uniform block " + name + " without its semicolon");
        for (const ShaderBlobBuffer& b : out_->buffers) {
            if (b.name == name) return Fail("uniform block " + name + " is declared twice");
        }
        out_->buffers.push_back({name, buffer, RoundUp(cursor, 16)});
        return true;
    }

    bool Input(const Layout& layout, std::map<uint32_t, ShaderBlobInput>* inputs) {
        while (IsPrecision(Peek())) ++i_;
        ++i_; // the type
        const std::string name = Peek();
        ++i_;
        if (Peek() != ";") return Fail("input " + name + ": one input per declaration, no arrays");
        ++i_;
        if (layout.location < 0) return Fail("input " + name + " needs layout(location = n)");
        ShaderBlobInput input;
        if (!SemanticOf(name, &input)) return Fail("input " + name + " names no semantic");
        if (inputs->count(static_cast<uint32_t>(layout.location))) {
            return Fail("input location " + std::to_string(layout.location) + " is used twice");
        }
        (*inputs)[static_cast<uint32_t>(layout.location)] = input;
        return true;
    }

    // The semantic of an input's name: an optional "in_" prefix, a name of the table, an optional
    // index ("in_TextureCoord1": TEXCOORD 1); case does not matter.
    static bool SemanticOf(const std::string& name, ShaderBlobInput* out) {
        static const std::map<std::string, const char*> kNames = {{"position", "POSITION"},
                                                                  {"colour", "COLOR"},
                                                                  {"color", "COLOR"},
                                                                  {"normal", "NORMAL"},
                                                                  {"texcoord", "TEXCOORD"},
                                                                  {"texturecoord", "TEXCOORD"},
                                                                  {"blendweight", "BLENDWEIGHT"},
                                                                  {"blendweights", "BLENDWEIGHT"},
                                                                  {"blendindices", "BLENDINDICES"},
                                                                  {"psize", "PSIZE"},
                                                                  {"pointsize", "PSIZE"},
                                                                  {"tangent", "TANGENT"},
                                                                  {"binormal", "BINORMAL"},
                                                                  {"tessfactor", "TESSFACTOR"},
                                                                  {"positiont", "POSITIONT"},
                                                                  {"fog", "FOG"},
                                                                  {"depth", "DEPTH"}};
        std::string base = name;
        size_t digits = base.size();
        while (digits > 0 && isdigit(static_cast<unsigned char>(base[digits - 1]))) --digits;
        out->index = digits < base.size() && base.size() - digits <= 3 ? std::stoul(base.substr(digits)) : 0;
        base.resize(digits);
        for (char& c : base) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (base.compare(0, 3, "in_") == 0) base.erase(0, 3);
        const auto found = kNames.find(base);
        if (found == kNames.end()) return false;
        out->semantic = found->second;
        return true;
    }

    std::vector<std::string> t_;
    size_t i_ = 0;
    ShaderStage stage_;
    ShaderStageInfo* out_;
    std::set<std::string> defaults_; // layout flags of every block
    std::string error_;
};

// ---- Writing ----

class BlobWriter {
public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void SetU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    std::vector<uint8_t> bytes;
};

} // namespace

bool ReflectShaderSource(const std::string& source, ShaderStage stage, ShaderStageInfo* out,
                         std::string* error) {
    *out = ShaderStageInfo{};
    return Parser(Tokenise(source), stage, out).Run(error);
}

std::vector<uint8_t> WriteShaderBlob(const ShaderStageInfo& info, const std::string& source) {
    BlobWriter w;
    const uint32_t counts[5] = {
        static_cast<uint32_t>(info.buffers.size()), static_cast<uint32_t>(info.uniforms.size()),
        static_cast<uint32_t>(info.samplers.size()), 0, static_cast<uint32_t>(info.inputs.size())};
    w.U32(0); // reserved
    for (uint32_t c : counts) w.U32(c);
    w.U32(static_cast<uint32_t>(source.size()));
    for (int i = 0; i < 6; ++i) w.U32(0); // offsets, filled below
    // Tables first with their name words left for the string pool; (entry, name) pairs to fill.
    std::vector<std::pair<size_t, std::string>> names;
    auto table = [&](size_t header, size_t count) {
        if (count) w.SetU32(header, w.Here());
    };
    table(0x1C, info.buffers.size());
    for (const ShaderBlobBuffer& b : info.buffers) {
        names.emplace_back(w.Here(), b.name);
        w.U32(0);
        w.U32(b.slot);
        w.U32(0), w.U32(0); // not read
        w.U32(b.size);
    }
    table(0x20, info.uniforms.size());
    for (const ShaderBlobUniform& u : info.uniforms) {
        names.emplace_back(w.Here(), u.name);
        w.U32(0);
        for (uint32_t v : {u.buffer, u.offset, u.size, u.type, u.columns, u.rows, u.elements}) w.U32(v);
    }
    table(0x24, info.samplers.size());
    for (const ShaderBlobSampler& s : info.samplers) {
        names.emplace_back(w.Here(), s.name);
        w.U32(0);
        w.U32(s.slot);
        w.U32(0);
    }
    table(0x2C, info.inputs.size());
    for (size_t i = 0; i < info.inputs.size(); ++i) {
        names.emplace_back(w.Here(), info.inputs[i].semantic);
        w.U32(0);
        w.U32(info.inputs[i].index);
        w.U32(0), w.U32(0), w.U32(static_cast<uint32_t>(i)); // system value, component type, register
    }
    for (const auto& [at, name] : names) {
        w.SetU32(at, w.Here());
        w.bytes.insert(w.bytes.end(), name.begin(), name.end());
        w.bytes.push_back(0);
    }
    if (!source.empty()) {
        w.SetU32(0x30, w.Here());
        w.bytes.insert(w.bytes.end(), source.begin(), source.end());
    }
    return w.bytes;
}

bool BuildShaderBlobs(const std::string& vertexSource, const std::string& pixelSource,
                      std::vector<uint8_t>* vertexBlob, std::vector<uint8_t>* pixelBlob, std::string* error) {
    ShaderStageInfo vs, ps;
    if (!ReflectShaderSource(vertexSource, ShaderStage::Vertex, &vs, error)) {
        *error = "vertex shader: " + *error;
        return false;
    }
    if (!ReflectShaderSource(pixelSource, ShaderStage::Pixel, &ps, error)) {
        *error = "pixel shader: " + *error;
        return false;
    }
    for (const ShaderBlobBuffer& a : vs.buffers) {
        for (const ShaderBlobBuffer& b : ps.buffers) {
            if (a.name == b.name) {
                *error =
                    "uniform block " + a.name + " is declared by both stages: GL would make them one block";
                return false;
            }
        }
    }
    for (const ShaderBlobSampler& a : vs.samplers) {
        for (const ShaderBlobSampler& b : ps.samplers) {
            if (a.name == b.name && a.slot != b.slot) {
                *error = "sampler " + a.name + " has different slots in the two stages";
                return false;
            }
        }
    }
    *vertexBlob = WriteShaderBlob(vs, vertexSource);
    *pixelBlob = WriteShaderBlob(ps, pixelSource);
    return true;
}

} // namespace datafile
