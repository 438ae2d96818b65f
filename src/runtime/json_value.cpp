#include "runtime/json_value.h"

#include <json-c/json.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/internal_functions.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"

namespace {

int g_JsonDepth = 0;
constexpr int kMaxJsonDepth = 64;

json_object* TextNode(const RValue* value) {
    char* text = RValue_TextForm(value);
    json_object* node = json_object_new_string(text ? text : "");
    MemMgr_Free(text);
    return node;
}

} // namespace

json_object* RValueToJson(const RValue* value) {
    if (g_JsonDepth >= kMaxJsonDepth) return nullptr;
    struct Depth {
        Depth() { ++g_JsonDepth; }
        ~Depth() { --g_JsonDepth; }
    } depth;
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL: {
        const double d = value->val;
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) {
            return json_object_new_int64(static_cast<int64_t>(d));
        }
        return json_object_new_double(d);
    }
    case VALUE_STRING:
        if (!value->pString || !value->pString->text) return json_object_new_string("");
        return json_object_new_string_len(value->pString->text,
                                          static_cast<int>(RefString_Length(value->pString)));
    case VALUE_BOOL:
        return json_object_new_boolean(value->val != 0.0);
    case VALUE_INT32:
        return json_object_new_int64(value->v32);
    case VALUE_INT64:
        return json_object_new_int64(value->v64);
    case VALUE_ARRAY: {
        json_object* array = json_object_new_array();
        if (value->pArray) {
            for (int32_t i = 0; i < value->pArray->length; ++i) {
                json_object_array_add(array, RValueToJson(&value->pArray->items[i]));
            }
        }
        return array;
    }
    case VALUE_OBJECT:
        return value->pObj ? Struct_ToJsonObject(value->pObj) : nullptr;
    case VALUE_REF:
        return TextNode(value);
    default:
        return nullptr;
    }
}

char* Json_Stringify(const RValue* value, bool pretty) {
    json_object* node = RValueToJson(value);
    const int flags =
        (pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN) | JSON_C_TO_STRING_NOSLASHESCAPE;
    const char* text = json_object_to_json_string_ext(node, flags);
    const size_t length = text ? strlen(text) : 0;
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    if (copy) {
        if (length) memcpy(copy, text, length);
        copy[length] = '\0';
    }
    json_object_put(node);
    return copy;
}

namespace {

// The value of a parsed node: objects become plain structs and arrays script arrays, recursively.
void NodeToValue(RValue* out, json_object* node) {
    RValue_AssignUndefined(out);
    switch (json_object_get_type(node)) {
    case json_type_boolean:
        RValue_AssignBool(out, json_object_get_boolean(node) ? 1 : 0);
        break;
    case json_type_double:
    case json_type_int:
        RValue_AssignReal(out, json_object_get_double(node));
        break;
    case json_type_string:
        RValue_SetStringLength(out, json_object_get_string(node),
                               static_cast<uint32_t>(json_object_get_string_len(node)));
        break;
    case json_type_array: {
        const size_t count = json_object_array_length(node);
        std::vector<RValue> items(count);
        for (size_t i = 0; i < count; ++i) {
            RValue_InitUndefined(&items[i]);
            NodeToValue(&items[i], json_object_array_get_idx(node, i));
        }
        RValue_NewArrayLiteralFrom(out, nullptr, static_cast<int32_t>(count), items.data());
        for (RValue& item : items) RValue_Release(&item);
        break;
    }
    case json_type_object: {
        BRObjectBase* object = JS_NewObject();
        RValue_AssignObject(out, object);
        json_object_object_foreach(node, key, child) {
            RValue member;
            RValue_InitUndefined(&member);
            NodeToValue(&member, child);
            object->AddValueByName(key, &member, PROPERTY_FLAGS_ALL);
            RValue_Release(&member);
        }
        break;
    }
    default:
        break; // null
    }
}

} // namespace

bool JsonParseToRValue(RValue* out, const char* text, const char** error) {
    RValue_AssignUndefined(out);
    if (error) *error = "";
    if (!text) return false;
    json_tokener* tokener = json_tokener_new();
    // The terminator is passed too, so a number at the end of the text is complete.
    json_object* node = json_tokener_parse_ex(tokener, text, static_cast<int>(strlen(text) + 1));
    const json_tokener_error status = json_tokener_get_error(tokener);
    const bool ok = status == json_tokener_success;
    json_tokener_free(tokener);
    if (!ok) {
        if (error) *error = json_tokener_error_desc(status);
        json_object_put(node);
        return false;
    }
    NodeToValue(out, node);
    json_object_put(node);
    return true;
}
