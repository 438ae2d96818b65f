// Effect types: what a filter or script effect is called, what hosts it (a shader or a constructor
// script) and the parameters it takes, read from a JSON info text (the data file's FEDS entries, a
// "<name>_info" global variable) or made by the naming convention.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum EffectKind : int32_t {
    EFFECT_KIND_NONE = 0,
    EFFECT_KIND_FILTER = 1, // a shader run over what was drawn
    EFFECT_KIND_SCRIPT = 2, // a struct made by a constructor script
};

enum EffectValueKind : int32_t {
    EFFECT_VALUE_NONE = 0, // an unknown type text: no storage
    EFFECT_VALUE_FLOAT = 1,
    EFFECT_VALUE_INT = 2,
    EFFECT_VALUE_BOOL = 3,
    EFFECT_VALUE_SAMPLER = 4, // a sprite's name
};

// Values of one parameter: `count` of the parameter's kind (floats, ints, bools as 0/1 bytes, or
// sprite names); absent when the info gave none.
struct EffectValues {
    bool present = false;
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bools;
    std::vector<std::string> names;
};

struct EffectParameter {
    std::string name, displayName;
    float timePeriod = 0; // "convertValueToTimeModulated"
    int32_t valueKind = EFFECT_VALUE_NONE;
    int32_t elements = 0;  // 1 to 4 for vectors
    int32_t arraySize = 0; // 0: no array
    EffectValues defaults, minimum, maximum;
    bool repeat = false, filter = false; // sampler options

    // elements x max(array size, 1).
    int32_t ValueCount() const { return elements * (arraySize > 1 ? arraySize : 1); }
};

struct EffectType {
    std::string name, displayName;
    int32_t kind = EFFECT_KIND_NONE;
    std::string hostName; // the constructor script (kind 2), else name + "_shader"
    std::vector<EffectParameter> parameters;

    // The parameter of that name, or null.
    const EffectParameter* FindParameter(const char* name) const;
};

// The largest number of values a parameter may declare; more makes it malformed.
inline constexpr int64_t kEffectMaxParameterValues = 65536;

// Parses an info text into a new type. `fallbackName` names the type where the info gives no
// "name" (the entry or lookup name), for the host name and the log lines. Unparsable text reports
// the runtime error "JSON parse error" (and goes on) and leaves the type without fields; a parameter
// entry that is no object, or that declares a negative or too large number of values, is skipped
// with "Malformed parameter in filter/effect %s\n" on the debug console.
EffectType* EffectType_ParseInfo(const char* fallbackName, const char* text);
// The type the naming convention gives a name without info: display name = name; "effect_" or
// "_effect_" prefixes give kind 2 hosted by the script of the name, all others kind 1 hosted by the
// shader name + "_shader".
EffectType* EffectType_MakeDefault(const char* name);
