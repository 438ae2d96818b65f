#include "runner/wallpaper/wallpaper_config.h"

#include <cstring>

#include "base/memory_manager.h"
#include "runner/options.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/window/mouse_hook.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/json_value.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/variable_builtin.h"

namespace {

struct WallpaperState {
    BRObjectBase* config = nullptr;
    char* definitionMessage = nullptr;
    char* initialConfig = nullptr;
    BRObjectBase* subscriptionData = nullptr;
    char* subscriptionsMessage = nullptr;
};
WallpaperState g_State;

uint32_t KindOf(const RValue* value) {
    return value ? (value->kind & KIND_MASK) : VALUE_UNSET;
}

bool IsStruct(const RValue* value) {
    return KindOf(value) == VALUE_OBJECT && value->pObj;
}

const char* TextOf(const RValue* value) {
    return KindOf(value) == VALUE_STRING && value->pString && value->pString->text ? value->pString->text
                                                                                   : nullptr;
}

// A property of a member struct by exact name; null when it is absent or unset.
const RValue* Property(BRObjectBase* object, const char* name) {
    const RValue* cell = BRObjectBase_FindVarByName(object, name);
    return cell && KindOf(cell) != VALUE_UNSET ? cell : nullptr;
}

void ReplaceText(char** place, char* text) {
    MemMgr_Free(*place);
    *place = text;
}

// Keeps a new object alive in place of the old one.
void ReplaceObject(BRObjectBase** place, BRObjectBase* object) {
    if (*place) GlobalObjectContainer_Remove(*place);
    *place = object;
    if (object) GlobalObjectContainer_Add(object);
}

// The JSON text of {"type": type, "value": value}.
char* Message(const char* type, const RValue* value) {
    BRObjectBase* message = JS_NewObject();
    message->AddStringByName("type", type, PROPERTY_FLAGS_ALL);
    message->AddValueByName("value", value, PROPERTY_FLAGS_ALL);
    RValue holder;
    RValue_InitObject(&holder, message);
    return Json_Stringify(&holder, false);
}

char* ObjectJson(BRObjectBase* object) {
    RValue holder;
    RValue_InitObject(&holder, object);
    return Json_Stringify(&holder, false);
}

void Send(const char* text) {
    if (g_Wallpaper && text) NetworkManager_SendText(text);
}

// Fills `target` from the member structs of a definition -> false (after the report) on an error.
bool BuildFromDefinition(const RValueArray* members, BRObjectBase* target) {
    for (int32_t i = 0; members && i < members->length; ++i) {
        const RValue* member = &members->items[i];
        if (!IsStruct(member)) {
            ReportRuntimeError("Error in LiveWallpaper config definition. Array members should be objects.");
            return false;
        }
        BRObjectBase* object = member->pObj;
        const char* type = TextOf(Property(object, "type"));
        const char* name = TextOf(Property(object, "name"));
        const RValue* value = Property(object, "value");
        const RValue* children = Property(object, "children");
        const bool section = type && strcmp(type, "section") == 0;
        if (section && children) {
            if (KindOf(children) != VALUE_ARRAY) {
                ReportRuntimeError(
                    "Error in LiveWallpaper config definition. Expected array in children property "
                    "in section.");
                return false;
            }
            BRObjectBase* child = JS_NewObject();
            if (name) target->AddObjectByName(name, child, PROPERTY_FLAGS_ALL);
            if (!BuildFromDefinition(children->pArray, child)) return false;
            continue;
        }
        if (!name || !value) continue;
        switch (KindOf(value)) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_STRING: // a new reference to the same immutable text
        case VALUE_INT32:
        case VALUE_INT64:
            target->AddValueByName(name, value, PROPERTY_FLAGS_ALL);
            break;
        default:
            ReportRuntimeError(
                "Error in LiveWallpaper config definition. Unsupported value of property '%s' of "
                "kind '%i'.",
                name, static_cast<int>(KindOf(value)));
            return false;
        }
    }
    return true;
}

// Replaces the "value" of a holder object whose value is a struct, then sends the event.
void ApplyTo(BRObjectBase* holder, const RValue* value, int32_t event) {
    if (!holder) return;
    if (!IsStruct(value)) {
        ReportRuntimeError("Error in LiveWallpaper config update. Expected object as argument.");
        return;
    }
    if (!IsStruct(Property(holder, "value"))) return;
    holder->AddValueByName("value", value, PROPERTY_FLAGS_ALL); // the store runs the write barrier
    PerformEventAll(EVENT_OTHER, event);
}

// wallpaper_set_config(definition)
void F_WallpaperSetConfig(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (KindOf(&args[0]) != VALUE_ARRAY) {
        ReportRuntimeError("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    // A struct that fails to build is referenced by nothing: the collector takes it.
    BRObjectBase* built = JS_NewObject();
    if (!BuildFromDefinition(args[0].pArray, built)) {
        ReportRuntimeError("Error parsing LiveWallpaper initial config.");
        return;
    }
    ReplaceText(&g_State.definitionMessage, Message("config_definition", &args[0]));
    RValue value;
    RValue_InitObject(&value, built);
    BRObjectBase* config = JS_NewObject();
    config->AddStringByName("type", "config", PROPERTY_FLAGS_ALL);
    config->AddValueByName("value", &value, PROPERTY_FLAGS_ALL);
    ReplaceObject(&g_State.config, config);
    ReplaceText(&g_State.initialConfig, ObjectJson(built));

    PerformEventAll(EVENT_OTHER, OTHER_WALLPAPER_CONFIG);
    if (g_Wallpaper) {
        Send(g_State.definitionMessage);
        char* current = ObjectJson(g_State.config);
        Send(current);
        MemMgr_Free(current);
    }
}

// wallpaper_set_subscriptions(names)
void F_WallpaperSetSubscriptions(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (!g_Wallpaper) return;
    const RValueArray* names = Arg_GetArray(args, 0);
    RValue copy;
    copy.flags = 0;
    copy.kind = VALUE_ARRAY;
    copy.pArray = Array_Create();
    bool mouse = false;
    for (int32_t i = 0; names && i < names->length; ++i) {
        const char* name = TextOf(&names->items[i]);
        if (!name) {
            RValue_Release(&copy);
            ReportRuntimeError(
                "Error in LiveWallpaper subscriptions definition. Array members should be strings.");
            return;
        }
        mouse = mouse || strcmp(name, "desktop_mouse") == 0;
        Array_SetElementDirect(&copy, &names->items[i], nullptr, i);
    }
    Runner_SetMouseHook(mouse);

    BRObjectBase* request = JS_NewObject();
    request->AddStringByName("subscriber", "win_runner", PROPERTY_FLAGS_ALL);
    request->AddValueByName("subscriptions", &copy, PROPERTY_FLAGS_ALL);
    RValue_Release(&copy);
    RValue requestValue;
    RValue_InitObject(&requestValue, request);
    ReplaceText(&g_State.subscriptionsMessage, Message("subscriptions", &requestValue));

    RValue empty;
    RValue_InitObject(&empty, JS_NewObject());
    BRObjectBase* data = JS_NewObject();
    data->AddStringByName("type", "subscription_data", PROPERTY_FLAGS_ALL);
    data->AddValueByName("value", &empty, PROPERTY_FLAGS_ALL);
    ReplaceObject(&g_State.subscriptionData, data);

    Send(g_State.subscriptionsMessage);
}

// The variables give the struct inside the object; before the set call they fail.
bool ValueOf(BRObjectBase* holder, RValue* out) {
    if (!holder) return false;
    const RValue* value = Property(holder, "value");
    if (!value) return false;
    RValue_Assign(out, value);
    return true;
}
bool GV_WallpaperConfig(BRObjectBase*, int32_t, RValue* out) {
    return ValueOf(g_State.config, out);
}
bool GV_WallpaperSubscriptionData(BRObjectBase*, int32_t, RValue* out) {
    return ValueOf(g_State.subscriptionData, out);
}

} // namespace

void WallpaperFunctions_Register() {
    Function_Add("wallpaper_set_config", F_WallpaperSetConfig, 1, true);
    Function_Add("wallpaper_set_subscriptions", F_WallpaperSetSubscriptions, 1, true);
}

void Wallpaper_ProvideVariables() {
    BuiltinVariable_Provide("wallpaper_config", GV_WallpaperConfig, nullptr);
    BuiltinVariable_Provide("wallpaper_subscription_data", GV_WallpaperSubscriptionData, nullptr);
}

void Wallpaper_ApplyConfigUpdate(const RValue* value) {
    ApplyTo(g_State.config, value, OTHER_WALLPAPER_CONFIG);
}

void Wallpaper_ResetConfig() {
    if (!g_State.config || !g_State.initialConfig) return;
    RValue initial;
    RValue_InitUndefined(&initial);
    if (!JsonParseToRValue(&initial, g_State.initialConfig)) {
        ReportRuntimeError("JSON parse error of LiveWallpaper config update.");
        return;
    }
    ApplyTo(g_State.config, &initial, OTHER_WALLPAPER_CONFIG);
    RValue_Release(&initial);
    char* current = ObjectJson(g_State.config);
    Send(current);
    MemMgr_Free(current);
}

void Wallpaper_ReplaceSubscriptionData(const RValue* value) {
    ApplyTo(g_State.subscriptionData, value, OTHER_WALLPAPER_SUBSCRIPTION);
}

void Wallpaper_SendSettings() {
    Send(g_State.definitionMessage);
    if (g_State.config) {
        char* current = ObjectJson(g_State.config);
        Send(current);
        MemMgr_Free(current);
    }
    Send(g_State.subscriptionsMessage);
}

const char* Wallpaper_DefinitionMessage() {
    return g_State.definitionMessage;
}

const char* Wallpaper_SubscriptionsMessage() {
    return g_State.subscriptionsMessage;
}

void Wallpaper_Free() {
    ReplaceObject(&g_State.config, nullptr);
    ReplaceObject(&g_State.subscriptionData, nullptr);
    ReplaceText(&g_State.definitionMessage, nullptr);
    ReplaceText(&g_State.initialConfig, nullptr);
    ReplaceText(&g_State.subscriptionsMessage, nullptr);
}
