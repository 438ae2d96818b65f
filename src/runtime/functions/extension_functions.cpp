#include "runtime/functions/extension_functions.h"

bool Extension_FunctionExists(int32_t) {
    return false;
}
int32_t Extension_FunctionKind(int32_t) {
    return -1;
}
const char* Extension_GetFunctionName(int32_t) {
    return nullptr;
}
void Extension_CallDLL(BRObjectBase*, BRObjectBase*, int32_t, int32_t, RValue*, RValue*) {}
void Extension_CallScript(BRObjectBase*, BRObjectBase*, int32_t, int32_t, RValue*, RValue*) {}

bool Extension_Initialize() {
    return true;
}
bool Extension_Finalize() {
    return true;
}
