#include "draw/effects/effect_type.h"

#include <json-c/json.h>

#include <cstring>

#include "base/console.h"
#include "runtime/error_report.h"

namespace {

const char* StringOf(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !json_object_is_type(value, json_type_string))
        return nullptr;
    return json_object_get_string(value);
}

// A whole number member; 0 when absent.
int64_t WholeOf(json_object* object, const char* key) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return 0;
    return json_object_get_int64(value);
}

int32_t ValueKindOf(const char* type) {
    if (!type) return EFFECT_VALUE_NONE;
    if (strcmp(type, "float") == 0) return EFFECT_VALUE_FLOAT;
    if (strcmp(type, "int") == 0) return EFFECT_VALUE_INT;
    if (strcmp(type, "bool") == 0) return EFFECT_VALUE_BOOL;
    if (strcmp(type, "sampler") == 0) return EFFECT_VALUE_SAMPLER;
    return EFFECT_VALUE_NONE;
}

void Store(EffectValues& out, int32_t kind, size_t k, json_object* value) {
    switch (kind) {
    case EFFECT_VALUE_FLOAT:
        out.floats[k] = static_cast<float>(json_object_get_double(value));
        break;
    case EFFECT_VALUE_INT:
        out.ints[k] = json_object_get_int(value);
        break;
    case EFFECT_VALUE_BOOL:
        out.bools[k] = json_object_get_boolean(value) ? 1 : 0;
        break;
    case EFFECT_VALUE_SAMPLER: {
        const char* text = json_object_is_type(value, json_type_string) ? json_object_get_string(value) : "";
        out.names[k] = text ? text : "";
        break;
    }
    default:
        break;
    }
}

// An array fills at most `count` values (the rest stay zero); a single value fills the first.
void ReadValues(json_object* value, const EffectParameter& p, EffectValues& out) {
    const int32_t count = p.ValueCount();
    if (!value || p.valueKind == EFFECT_VALUE_NONE || count <= 0) return;
    const size_t n = static_cast<size_t>(count);
    switch (p.valueKind) {
    case EFFECT_VALUE_FLOAT:
        out.floats.assign(n, 0.0f);
        break;
    case EFFECT_VALUE_INT:
        out.ints.assign(n, 0);
        break;
    case EFFECT_VALUE_BOOL:
        out.bools.assign(n, 0);
        break;
    default:
        out.names.assign(n, std::string());
        break;
    }
    out.present = true;
    if (json_object_is_type(value, json_type_array)) {
        const size_t length = json_object_array_length(value);
        for (size_t k = 0; k < length && k < n; ++k)
            Store(out, p.valueKind, k, json_object_array_get_idx(value, k));
    } else {
        Store(out, p.valueKind, 0, value);
    }
}

json_object* Member(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

// -> false for a malformed entry.
bool ReadParameter(json_object* entry, EffectParameter& p) {
    if (!json_object_is_type(entry, json_type_object)) return false;
    if (const char* text = StringOf(entry, "name")) p.name = text;
    if (const char* text = StringOf(entry, "displayname")) p.displayName = text;
    if (json_object* period = Member(entry, "convertValueToTimeModulated"))
        p.timePeriod = static_cast<float>(json_object_get_double(period));
    p.valueKind = ValueKindOf(StringOf(entry, "type"));
    const int64_t elements = WholeOf(entry, "elements"), arraySize = WholeOf(entry, "arraysize");
    // The counts size buffers: a negative one, or a product past the limit, is no parameter.
    if (elements < 0 || arraySize < 0 || elements > kEffectMaxParameterValues ||
        elements * (arraySize > 1 ? arraySize : 1) > kEffectMaxParameterValues)
        return false;
    p.elements = static_cast<int32_t>(elements);
    p.arraySize = static_cast<int32_t>(arraySize);
    json_object* defaults = Member(entry, "defaults");
    ReadValues(defaults ? defaults : Member(entry, "default"), p, p.defaults);
    ReadValues(Member(entry, "min"), p, p.minimum);
    ReadValues(Member(entry, "max"), p, p.maximum);
    if (p.valueKind == EFFECT_VALUE_SAMPLER) {
        if (const char* options = StringOf(entry, "options")) {
            for (const char* word = options; *word;) {
                const char* end = strchr(word, '|');
                const size_t length = end ? static_cast<size_t>(end - word) : strlen(word);
                if (length == 6 && strncmp(word, "repeat", 6) == 0) p.repeat = true;
                if (length == 6 && strncmp(word, "filter", 6) == 0) p.filter = true;
                word += length + (end ? 1 : 0);
            }
        }
    }
    return true;
}

} // namespace

const EffectParameter* EffectType::FindParameter(const char* name) const {
    if (!name) return nullptr;
    for (const EffectParameter& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

EffectType* EffectType_ParseInfo(const char* fallbackName, const char* text) {
    auto* type = new EffectType();
    json_object* root = text ? json_tokener_parse(text) : nullptr;
    if (!root) {
        ReportRuntimeErrorAndContinue("JSON parse error");
        return type;
    }
    if (const char* name = StringOf(root, "name")) type->name = name;
    if (const char* display = StringOf(root, "displayname")) type->displayName = display;
    const char* kind = StringOf(root, "type");
    type->kind = !kind                         ? EFFECT_KIND_NONE
                 : strcmp(kind, "filter") == 0 ? EFFECT_KIND_FILTER
                 : strcmp(kind, "effect") == 0 ? EFFECT_KIND_SCRIPT
                                               : EFFECT_KIND_NONE;
    const std::string named = type->name.empty() && fallbackName ? std::string(fallbackName) : type->name;
    if (type->kind == EFFECT_KIND_SCRIPT) {
        if (const char* script = StringOf(root, "scriptname")) type->hostName = script;
    } else {
        type->hostName = named + "_shader";
    }
    json_object* parameters = Member(root, "parameters");
    if (parameters && json_object_is_type(parameters, json_type_array)) {
        const size_t count = json_object_array_length(parameters);
        for (size_t i = 0; i < count; ++i) {
            EffectParameter p;
            if (!ReadParameter(json_object_array_get_idx(parameters, i), p)) {
                g_pDebugConsole->Output("Malformed parameter in filter/effect %s\n", named.c_str());
                continue;
            }
            type->parameters.push_back(std::move(p));
        }
    }
    json_object_put(root);
    return type;
}

EffectType* EffectType_MakeDefault(const char* name) {
    auto* type = new EffectType();
    type->name = type->displayName = name ? name : "";
    if (strncmp(type->name.c_str(), "effect_", 7) == 0 || strncmp(type->name.c_str(), "_effect_", 8) == 0) {
        type->kind = EFFECT_KIND_SCRIPT;
        type->hostName = type->name;
    } else {
        type->kind = EFFECT_KIND_FILTER;
        type->hostName = type->name + "_shader";
    }
    return type;
}
