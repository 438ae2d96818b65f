#include "draw/vertex_format_functions.h"

#include <cstdint>

#include "gfx/vertex_format.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

// The build state: the format being built (null when no vertex_format_begin is open) and the bit
// of its next element, 0 once 32 elements are in.
VertexFormat* g_Building = nullptr;
uint32_t g_NextBit = 0;

void AddElement(int32_t type, int32_t usage) {
    VertexFormat_AddElement(g_Building, type, usage, static_cast<int32_t>(g_NextBit));
    g_NextBit <<= 1;
}

// The element built-ins: `name` is the one their messages give for both spellings.
void AddCheckedElement(const char* name, int32_t type, int32_t usage) {
    if (!g_Building) {
        ReportRuntimeError("%s(): haven't started a new format.", name);
        return;
    }
    if (g_NextBit == 0) {
        ReportRuntimeError("%s(): Too many elements", name);
        return;
    }
    AddElement(type, usage);
}

void F_VertexFormatBegin(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue*) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (g_Building) {
        ReportRuntimeError("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    g_Building = VertexFormat_Begin();
    g_NextBit = 1;
}

void F_VertexFormatAddPosition(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    AddCheckedElement("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddPosition3D(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    AddCheckedElement("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddColour(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    AddCheckedElement("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}
void F_VertexFormatAddNormal(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    AddCheckedElement("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}
void F_VertexFormatAddTexcoord(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    AddCheckedElement("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

void F_VertexFormatAddCustom(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const int32_t type = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    int32_t usage = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    if (type < VERTEX_TYPE_FLOAT1 || type > VERTEX_TYPE_UBYTE4) {
        ReportRuntimeError("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > 14) {
        ReportRuntimeError("vertex_format_add_custom(): illegal usage");
        return;
    }
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_TEXCOORD;
    // Outside begin ... end, or past 32 elements, there is nothing to add to: no message is given.
    if (!g_Building || g_NextBit == 0) return;
    AddElement(type, usage);
}

void F_VertexFormatEnd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    if (!g_Building) {
        ReportRuntimeError("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    VertexFormat* format = g_Building;
    g_Building = nullptr;
    g_NextBit = 0;
    const int32_t id = VertexFormat_End(format);
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_VERTEX_FORMAT, id);
}

// A format argument: a vertex format reference or a plain number.
uint32_t FormatArg(const RValue* args) {
    return static_cast<uint32_t>(RefArg_Check(args, 0, REFTYPE_VERTEX_FORMAT));
}

void F_VertexFormatDelete(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    VertexFormat_Delete(FormatArg(args));
}

void F_VertexFormatExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    RValue_AssignBool(&result, argc >= 1 && VertexFormat_Get(FormatArg(args)) != nullptr);
}

void F_VertexFormatGetInfo(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const VertexFormat* format = VertexFormat_Get(FormatArg(args));
    if (!format) return;
    RValue info;
    RValue_InitNewStruct(&info);
    info.pObj->AddRealByName("stride", format->stride, PROPERTY_FLAGS_ALL);
    info.pObj->AddRealByName("num_elements", format->elementCount, PROPERTY_FLAGS_ALL);
    RValue elements;
    RValue_InitUndefined(&elements);
    elements.flags = 0;
    elements.kind = VALUE_ARRAY;
    elements.pArray = Array_Create();
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexElement& e = format->elements[i];
        RValue element;
        RValue_InitNewStruct(&element);
        element.pObj->AddRealByName("usage", e.usage, PROPERTY_FLAGS_ALL);
        element.pObj->AddRealByName("type", e.type, PROPERTY_FLAGS_ALL);
        element.pObj->AddRealByName("size", VertexFormat_ElementSize(e.type), PROPERTY_FLAGS_ALL);
        element.pObj->AddRealByName("offset", e.offset, PROPERTY_FLAGS_ALL);
        Array_SetElementDirect(&elements, &element, nullptr, i);
    }
    info.pObj->AddValueByName("elements", &elements, PROPERTY_FLAGS_ALL);
    RValue_Release(&elements);
    RValue_Release(&result);
    result = info;
}

} // namespace

void VertexFormatFunctions_Register() {
    Function_Add("vertex_format_begin", F_VertexFormatBegin, 0, true);
    Function_Add("vertex_format_add_position", F_VertexFormatAddPosition, 0, true);
    Function_Add("vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0, true);
    Function_Add("vertex_format_add_colour", F_VertexFormatAddColour, 0, true);
    Function_Add("vertex_format_add_color", F_VertexFormatAddColour, 0, true);
    Function_Add("vertex_format_add_normal", F_VertexFormatAddNormal, 0, true);
    Function_Add("vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0, true);
    Function_Add("vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0, true);
    Function_Add("vertex_format_add_custom", F_VertexFormatAddCustom, 2, true);
    Function_Add("vertex_format_end", F_VertexFormatEnd, 0, true);
    Function_Add("vertex_format_delete", F_VertexFormatDelete, 1, true);
    Function_Add("vertex_format_exists", F_VertexFormatExists, 1, true);
    Function_Add("vertex_format_get_info", F_VertexFormatGetInfo, 1, true);
}

void VertexFormatFunctions_Reset() {
    VertexFormat_Discard(g_Building);
    g_Building = nullptr;
    g_NextBit = 0;
}
