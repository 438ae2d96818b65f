#include "runtime/functions/extension_functions.h"

ExtensionHooks g_ExtensionHooks;

int32_t Extension_FindFunctionId(const char* name) {
    return g_ExtensionHooks.findFunctionId ? g_ExtensionHooks.findFunctionId(name) : -1;
}
bool Extension_FunctionExists(int32_t id) {
    return g_ExtensionHooks.functionExists && g_ExtensionHooks.functionExists(id);
}
int32_t Extension_FunctionKind(int32_t id) {
    return g_ExtensionHooks.functionKind ? g_ExtensionHooks.functionKind(id) : -1;
}
const char* Extension_GetFunctionName(int32_t id) {
    return g_ExtensionHooks.functionName ? g_ExtensionHooks.functionName(id) : nullptr;
}
void Extension_CallDLL(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                       RValue* result) {
    if (g_ExtensionHooks.callDLL) g_ExtensionHooks.callDLL(self, other, id, argc, args, result);
}
void Extension_CallScript(BRObjectBase* self, BRObjectBase* other, int32_t id, int32_t argc, RValue* args,
                          RValue* result) {
    if (g_ExtensionHooks.callScript) g_ExtensionHooks.callScript(self, other, id, argc, args, result);
}
