// [SECTION] helpers  [SECTION] camera built-ins  [SECTION] view built-ins  [SECTION] registration
#include "draw/camera_functions.h"

#include "draw/camera_manager.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

// --- [SECTION] helpers ------------------------------------------------------------------------------

using Args = RValue*;

// The result starts as -1; a count other than `expected` is reported with the built-in's name.
bool Counted(RValue& result, int32_t argc, int32_t expected, const char* name) {
    RValue_AssignReal(&result, -1);
    if (argc == expected) return true;
    ReportRuntimeError("%s() - wrong number of arguments", name);
    return false;
}

// The camera the first argument names, after the count check; null does nothing.
CCamera* CameraArg(RValue& result, int32_t argc, Args args, int32_t expected, const char* name) {
    if (!Counted(result, argc, expected, name)) return nullptr;
    return g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
}

void SetNumber(RValue& result, double d) {
    RValue_AssignReal(&result, d);
    result.flags = 0;
}

// A new 16-element array of the matrix, row by row.
void SetMatrixArray(RValue& result, const Matrix44& m) {
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, 16);
    for (int i = 0; i < 16; ++i) RValue_InitReal(&result.pArray->items[i], m.m[i]);
}

// The second argument as 16 numbers row by row; an argument that is not an array counts as a
// missing one.
bool MatrixArg(Args args, const char* name, Matrix44* out) {
    const RValue& v = args[1];
    if ((v.kind & KIND_MASK) != VALUE_ARRAY || !v.pArray) {
        ReportRuntimeError("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    if (v.pArray->length != 16) {
        ReportRuntimeError("%s() - must be 16 entries in array", name);
        return false;
    }
    for (int i = 0; i < 16; ++i) out->m[i] = Arg_GetFloat(v.pArray->items, i);
    return true;
}

void CopyScript(RValue& result, const RValue& script) {
    RValue_Assign(&result, &script);
}

// --- [SECTION] camera built-ins ---------------------------------------------------------------------

void F_CameraCreate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args) {
    RValue_AssignReal(&result, -1);
    if (argc != 0) {
        ReportRuntimeError("camera_create() - doesn't take any arguments");
        return;
    }
    SetNumber(result, g_CameraManager.CreateCamera()->GetId());
}

// x, y, width, height [, angle, object, x speed, y speed, x border, y border]
void F_CameraCreateView(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    RValue_AssignReal(&result, -1);
    if (argc < 4) {
        ReportRuntimeError("camera_create_view() - must have at least 4 arguments");
        return;
    }
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const float width = Arg_GetFloat(args, 2), height = Arg_GetFloat(args, 3);
    const float angle = argc > 4 ? Arg_GetFloat(args, 4) : 0.0f;
    const int32_t target = argc > 5 ? Arg_GetInt32(args, 5) : -1;
    const float speedX = argc > 6 ? Arg_GetFloat(args, 6) : -1.0f;
    const float speedY = argc > 7 ? Arg_GetFloat(args, 7) : -1.0f;
    const float borderX = argc > 8 ? Arg_GetFloat(args, 8) : 0.0f;
    const float borderY = argc > 9 ? Arg_GetFloat(args, 9) : 0.0f;
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->SetTarget(target);
    camera->SetSpeed(speedX, speedY);
    camera->SetBorder(borderX, borderY);
    camera->BuildOrthoView(x, y, width, height, angle);
    SetNumber(result, camera->GetId());
}

void F_CameraDestroy(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (Counted(result, argc, 1, "camera_destroy")) g_CameraManager.DestroyCamera(Arg_GetInt32(args, 0));
}

void F_CameraApply(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 1, "camera_apply");
    if (!camera) return;
    camera->Apply();
    g_CameraManager.SetActiveCamera(camera->GetId());
}

// destination, source
void F_CameraCopyTransforms(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (!Counted(result, argc, 2, "camera_copy_transforms")) return;
    CCamera* to = g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
    if (!to) {
        ReportRuntimeError("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    CCamera* from = g_CameraManager.GetCamera(Arg_GetInt32(args, 1));
    if (!from) {
        ReportRuntimeError("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (from == to) {
        ReportRuntimeError("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    to->SetViewX(from->GetViewX());
    to->SetViewY(from->GetViewY());
    to->SetViewWidth(from->GetViewWidth());
    to->SetViewHeight(from->GetViewHeight());
    to->SetSpeed(from->GetSpeedX(), from->GetSpeedY());
    to->SetBorder(from->GetBorderX(), from->GetBorderY());
    to->SetViewAngle(from->GetViewAngle());
    to->SetViewMat(from->GetViewMat());
    to->SetProjMat(from->GetProjMat());
}

void F_CameraGetActive(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, Args) {
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    SetNumber(result, camera ? camera->GetId() : -1);
}

void F_CameraGetDefault(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, Args) {
    const CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraID);
    SetNumber(result, camera ? camera->GetId() : -1);
}

// The result is left as it is.
void F_CameraSetDefault(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (argc < 1) return;
    if (const CCamera* camera = g_CameraManager.GetCamera(Arg_GetInt32(args, 0)))
        g_DefaultCameraID = camera->GetId();
}

// A pending rebuild happens first, so a later frame does not overwrite the matrix stored now.
void SetMatrix(RValue& result, int32_t argc, Args args, const char* name, bool view) {
    CCamera* camera = CameraArg(result, argc, args, 2, name);
    if (!camera) return;
    Matrix44 m;
    if (!MatrixArg(args, name, &m)) return;
    if (camera->IsDirty()) camera->RebuildMatrices();
    if (view)
        camera->SetViewMat(m);
    else
        camera->SetProjMat(m);
}
void F_CameraSetViewMat(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    SetMatrix(result, argc, args, "camera_set_view_mat", true);
}
void F_CameraSetProjMat(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    SetMatrix(result, argc, args, "camera_set_proj_mat", false);
}

void F_CameraSetUpdateScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_update_script"))
        camera->SetUpdateScript(&args[1]);
}
void F_CameraSetBeginScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_begin_script"))
        camera->SetBeginScript(&args[1]);
}
void F_CameraSetEndScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_end_script"))
        camera->SetEndScript(&args[1]);
}

void F_CameraSetViewPos(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_pos");
    if (!camera) return;
    camera->SetViewX(Arg_GetFloat(args, 1));
    camera->SetViewY(Arg_GetFloat(args, 2));
    camera->MarkDirty();
}
void F_CameraSetViewSize(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_size");
    if (!camera) return;
    camera->SetViewWidth(Arg_GetFloat(args, 1));
    camera->SetViewHeight(Arg_GetFloat(args, 2));
    camera->MarkDirty();
}
void F_CameraSetViewSpeed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_speed"))
        camera->SetSpeed(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
void F_CameraSetViewBorder(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 3, "camera_set_view_border"))
        camera->SetBorder(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
void F_CameraSetViewAngle(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_view_angle");
    if (!camera) return;
    camera->SetViewAngle(Arg_GetFloat(args, 1));
    camera->MarkDirty();
}
void F_CameraSetViewTarget(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (CCamera* camera = CameraArg(result, argc, args, 2, "camera_set_view_target"))
        camera->SetTarget(Arg_GetInt32(args, 1));
}

void F_CameraGetViewMat(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_view_mat");
    if (!camera) return;
    if (camera->IsDirty()) camera->RebuildMatrices();
    SetMatrixArray(result, camera->GetViewMat());
}
// The y-flipped projection, as applying the camera hands it to the renderer.
void F_CameraGetProjMat(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_proj_mat");
    if (!camera) return;
    if (camera->IsDirty()) camera->RebuildMatrices();
    Matrix44 flipped;
    camera->GetFlippedProjMat(&flipped);
    SetMatrixArray(result, flipped);
}

void F_CameraGetUpdateScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (const CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_update_script"))
        CopyScript(result, camera->GetUpdateScript());
}
void F_CameraGetBeginScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (const CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_begin_script"))
        CopyScript(result, camera->GetBeginScript());
}
void F_CameraGetEndScript(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    if (const CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_end_script"))
        CopyScript(result, camera->GetEndScript());
}

// The field getters return the stored value: they neither rebuild nor follow.
#define CAMERA_FIELD_GETTER(function, name, getter)                                                          \
    void function(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {                   \
        if (const CCamera* camera = CameraArg(result, argc, args, 1, name))                                  \
            SetNumber(result, camera->getter());                                                             \
    }
CAMERA_FIELD_GETTER(F_CameraGetViewX, "camera_get_view_x", GetViewX)
CAMERA_FIELD_GETTER(F_CameraGetViewY, "camera_get_view_y", GetViewY)
CAMERA_FIELD_GETTER(F_CameraGetViewWidth, "camera_get_view_width", GetViewWidth)
CAMERA_FIELD_GETTER(F_CameraGetViewHeight, "camera_get_view_height", GetViewHeight)
CAMERA_FIELD_GETTER(F_CameraGetViewSpeedX, "camera_get_view_speed_x", GetSpeedX)
CAMERA_FIELD_GETTER(F_CameraGetViewSpeedY, "camera_get_view_speed_y", GetSpeedY)
CAMERA_FIELD_GETTER(F_CameraGetViewBorderX, "camera_get_view_border_x", GetBorderX)
CAMERA_FIELD_GETTER(F_CameraGetViewBorderY, "camera_get_view_border_y", GetBorderY)
CAMERA_FIELD_GETTER(F_CameraGetViewAngle, "camera_get_view_angle", GetViewAngle)
#undef CAMERA_FIELD_GETTER

// A target of 0 or more is an instance reference, also when it holds an object index.
void F_CameraGetViewTarget(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, Args args) {
    const CCamera* camera = CameraArg(result, argc, args, 1, "camera_get_view_target");
    if (!camera) return;
    const int32_t target = camera->GetTarget();
    if (target < 0) {
        SetNumber(result, target);
        return;
    }
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_INSTANCE, target);
    result.flags = 0;
}

// --- [SECTION] view built-ins -----------------------------------------------------------------------
// Each forwards to the view_* built-in variable at the view index (the variables address view 0
// for an index outside 0 to 7).

void ViewGet(RValue& result, BRObjectBase* self, int32_t argc, Args args, const char* name,
             const char* variable) {
    if (argc != 1) {
        ReportRuntimeError("%s() - wrong number of arguments", name);
        return;
    }
    const int32_t view = Arg_GetInt32(args, 0);
    const int32_t id = BuiltinVariable_FindIndex(variable);
    if (id < 0 || !g_BuiltinVariables[id].getter) return;
    g_BuiltinVariables[id].getter(self, view, &result);
}

// The value is read as a number; the result is left as it is.
void ViewSet(BRObjectBase* self, int32_t argc, Args args, const char* name, const char* variable) {
    if (argc != 2) {
        ReportRuntimeError("%s() - wrong number of arguments", name);
        return;
    }
    const int32_t view = Arg_GetInt32(args, 0);
    RValue value;
    RValue_InitReal(&value, Arg_GetReal(args, 1));
    value.flags = 0;
    const int32_t id = BuiltinVariable_FindIndex(variable);
    if (id < 0 || !g_BuiltinVariables[id].setter) return;
    BuiltinVariable_CallSetter(id, self, view, &value);
}

#define VIEW_BUILTINS(getFunction, setFunction, getName, setName, variable)                                  \
    void getFunction(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, Args args) {           \
        ViewGet(result, self, argc, args, getName, variable);                                                \
    }                                                                                                        \
    void setFunction(RValue&, BRObjectBase* self, BRObjectBase*, int32_t argc, Args args) {                  \
        ViewSet(self, argc, args, setName, variable);                                                        \
    }
VIEW_BUILTINS(F_ViewGetCamera, F_ViewSetCamera, "view_get_camera", "view_set_camera", "view_camera")
VIEW_BUILTINS(F_ViewGetVisible, F_ViewSetVisible, "view_get_visible", "view_set_visible", "view_visible")
VIEW_BUILTINS(F_ViewGetXport, F_ViewSetXport, "view_get_xport", "view_set_xport", "view_xport")
VIEW_BUILTINS(F_ViewGetYport, F_ViewSetYport, "view_get_yport", "view_set_yport", "view_yport")
VIEW_BUILTINS(F_ViewGetWport, F_ViewSetWport, "view_get_wport", "view_set_wport", "view_wport")
VIEW_BUILTINS(F_ViewGetHport, F_ViewSetHport, "view_get_hport", "view_set_hport", "view_hport")
VIEW_BUILTINS(F_ViewGetSurfaceId, F_ViewSetSurfaceId, "view_get_surface_id", "view_set_surface_id",
              "view_surface_id")
#undef VIEW_BUILTINS

// --- [SECTION] registration -------------------------------------------------------------------------

struct Row {
    const char* name;
    BuiltinFunction function;
    int32_t argumentCount;
};

// The registration order fixes the ids: the camera built-ins, then the views' getter and setter pairs.
const Row kRows[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_copy_transforms", F_CameraCopyTransforms, 2},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2},
    {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1},
    {"camera_get_view_x", F_CameraGetViewX, 1},
    {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1},
    {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1},
    {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1},
    {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
    {"view_get_camera", F_ViewGetCamera, 1},
    {"view_set_camera", F_ViewSetCamera, 2},
    {"view_get_visible", F_ViewGetVisible, 1},
    {"view_set_visible", F_ViewSetVisible, 2},
    {"view_get_xport", F_ViewGetXport, 1},
    {"view_set_xport", F_ViewSetXport, 2},
    {"view_get_yport", F_ViewGetYport, 1},
    {"view_set_yport", F_ViewSetYport, 2},
    {"view_get_wport", F_ViewGetWport, 1},
    {"view_set_wport", F_ViewSetWport, 2},
    {"view_get_hport", F_ViewGetHport, 1},
    {"view_set_hport", F_ViewSetHport, 2},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1},
    {"view_set_surface_id", F_ViewSetSurfaceId, 2},
};
static_assert(sizeof kRows / sizeof kRows[0] == CAMERA_FUNCTION_COUNT, "one row per camera or view built-in");

} // namespace

void Camera_RegisterFunctions() {
    if (Function_Find(kRows[0].name) >= 0) return;
    for (const Row& row : kRows) Function_Add(row.name, row.function, row.argumentCount, true);
}
