#include "runtime/call_operations.h"

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/asset_names.h"
#include "runtime/error_report.h"
#include "runtime/instance_hooks.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"
#include "runtime/variable_access.h"

void RValue_InitNewStruct(RValue* value) {
    RValue_InitObject(value, JS_NewObject());
    value->flags = 0;
}

void RValue_InitString(RValue* value, const char* text) {
    value->pString = RefString_CreateFromCString(text);
    value->flags = 0;
    value->kind = VALUE_STRING;
}

char* String_Duplicate(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

void RefString_Append(RValue* value, const RValue* other) {
    const bool isString = (value->kind & KIND_MASK) == VALUE_STRING && value->pString && value->pString->text;
    const char* left = isString ? value->pString->text : "";
    const size_t leftLength = isString ? RefString_Length(value->pString) : 0;
    char* otherText = nullptr;
    const char* right = "";
    size_t rightLength = 0;
    if ((other->kind & KIND_MASK) == VALUE_STRING) {
        if (other->pString && other->pString->text) {
            right = other->pString->text;
            rightLength = RefString_Length(other->pString);
        }
    } else {
        otherText = RValue_TextForm(other);
        right = otherText ? otherText : "";
        rightLength = strlen(right);
    }
    auto* joined = static_cast<char*>(MemMgr_AllocNoClear(leftLength + rightLength + 1));
    memcpy(joined, left, leftLength);
    memcpy(joined + leftLength, right, rightLength);
    joined[leftLength + rightLength] = '\0';
    RefCountedString* record = RefString_Create(joined, static_cast<uint32_t>(leftLength + rightLength));
    MemMgr_Free(joined);
    MemMgr_Free(otherText);
    RValue_Release(value); // the string layer releases the old record
    value->pString = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

void Variable_ReportGetError(int32_t target, int32_t id, int32_t arrayIndex) {
    if (g_ArrayIndexFailure.failed) {
        const int32_t index = g_ArrayIndexFailure.index;
        const int32_t length = g_ArrayIndexFailure.length;
        ArrayIndexFailure_Clear();
        ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", index, length, target, id,
                           id, arrayIndex);
        return;
    }
    if (g_VariableInstanceNotFound) {
        g_VariableInstanceNotFound = false;
        ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target,
                           Asset_GetName(target, 0));
        return;
    }
    if (target == -1 && g_RunningSelf && g_RunningSelf->m_objectKind == OBJECT_KIND_INSTANCE) {
        target = Instance_IdOf(g_RunningSelf);
    }
    ReportRuntimeError("Variable Get %d (%d, %d)", target, id, arrayIndex);
}
