#include "runner/extension/extension_builtins.h"

#include "base/game_header.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/extension.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"

namespace {

// The library built-ins refuse to run in the live-wallpaper mode -> true when refused.
bool RefusedInWallpaper(const char* name) {
    if (!g_Wallpaper) return false;
    ReportRuntimeError("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

// The package named by argument 0, after the argument count check.
int32_t PackageArgument(int argc, int expected, RValue* args, const char* countError) {
    if (argc != expected) {
        ReportRuntimeError("%s", countError);
        return -1;
    }
    return Extension_Find(Arg_GetString(args, 0));
}

void F_ExtensionExists(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    const int32_t package =
        PackageArgument(argc, 1, args, "extension_exists() - requires one argument to be passed in");
    RValue_AssignReal(&result, package >= 0 ? 1 : 0);
}
void F_ExtensionGetVersion(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    Extension_GetVersion(
        PackageArgument(argc, 1, args, "extension_get_version() - requires one argument to be passed in"),
        &result);
}
void F_ExtensionGetOptions(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    Extension_GetOptions(
        PackageArgument(argc, 1, args, "extension_get_options() - requires one argument to be passed in"),
        &result);
}
void F_ExtensionGetOptionCount(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    Extension_GetOptionCount(
        PackageArgument(argc, 1, args,
                        "extension_get_option_count() - requires one argument to be passed in"),
        &result);
}
void F_ExtensionGetOptionNames(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    Extension_GetOptionNames(
        PackageArgument(argc, 1, args,
                        "extension_get_option_names() - requires one argument to be passed in"),
        &result);
}
void F_ExtensionGetOptionValue(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    const int32_t package = PackageArgument(
        argc, 2, args, "extension_get_option_value() - requires two arguments to be passed in");
    if (argc != 2) return;
    Extension_GetOptionValue(package, Arg_GetString(args, 1), &result);
}

} // namespace

void F_ExternalDefine(RValue& result, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    if (RefusedInWallpaper("external_define")) return;
    const int32_t count = argc >= 5 ? Arg_GetInt32(args, 4) : -1;
    if (argc < 5 || static_cast<int64_t>(argc) != 5 + static_cast<int64_t>(count)) {
        ReportRuntimeError("Wrong number of arguments to external_define()");
        return;
    }
    if (count > DLL_MAX_ARGUMENTS) {
        ReportRuntimeError("DLL functions can have at most 16 arguments");
        return;
    }
    bool strings[DLL_MAX_ARGUMENTS + 1] = {};
    bool anyString = false;
    for (int32_t i = 0; i < count; ++i) anyString |= strings[i] = Arg_GetInt32(args, 5 + i) == 1;
    if (count > 4 && anyString) {
        ReportRuntimeError("DLL functions with more than 4 arguments cannot have string arguments");
        return;
    }
    const int32_t index = DLL_DefineByName(Arg_GetString(args, 0), Arg_GetString(args, 1),
                                           Arg_GetInt32(args, 2), count, strings, Arg_GetInt32(args, 3) == 1);
    if (index < 0) {
        ReportRuntimeError("Error defining an external function.");
        return;
    }
    RValue_AssignReal(&result, index);
}

void F_ExternalCall(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args) {
    if (RefusedInWallpaper("external_call")) return;
    const int32_t index = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (index < 0) {
        RValue_AssignReal(&result, -1);
        return;
    }
    DLL_Call(self, other, index, argc - 1, args + 1, &result);
}

void F_ExternalFree(RValue&, BRObjectBase*, BRObjectBase*, int argc, RValue* args) {
    if (RefusedInWallpaper("external_free")) return;
    if (argc > 0 && (args[0].kind & KIND_MASK) == VALUE_STRING) DLL_Free(RValue_GetCString(&args[0]));
}

void ExternalFunctions_Register() {
    if (g_Steam || (g_GameOptionFlags & GEN8_NO_EXTERNAL_CALLS)) return;
    Function_Add("external_define", F_ExternalDefine, -1, true);
    Function_Add("external_call", F_ExternalCall, -1, true);
    Function_Add("external_free", F_ExternalFree, 1, true);
}

void ExtensionFunctions_Register() {
    Function_Add("extension_exists", F_ExtensionExists, 1, true);
    Function_Add("extension_get_version", F_ExtensionGetVersion, 1, true);
    Function_Add("extension_get_options", F_ExtensionGetOptions, 1, true);
    Function_Add("extension_get_option_count", F_ExtensionGetOptionCount, 1, true);
    Function_Add("extension_get_option_names", F_ExtensionGetOptionNames, 1, true);
    Function_Add("extension_get_option_value", F_ExtensionGetOptionValue, 2, true);
}
