#include "builtins/motion_planning_functions.h"

#include "builtins/motion_planning.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/value.h"
#include "world/instance.h"

namespace {

// The calling instance, or null after the runtime error when self is not one.
CInstance* SelfInstance(BRObjectBase* self) {
    if (self && self->m_objectKind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(self);
    ReportRuntimeError("current self is not an instance");
    return nullptr;
}

float Coordinate(const RValue* args, int i) {
    return static_cast<float>(Arg_GetReal(args, i));
}

void Answer(RValue& result, bool value) {
    RValue_AssignReal(&result, value ? 1.0 : 0.0);
}

// The path argument of the path forms, checked before anything else -> false after the runtime
// error when it names no path.
bool PathArgument(const RValue* args, int32_t* path) {
    *path = Arg_GetInt32(args, 0);
    if (MP_PathExists(*path)) return true;
    ReportRuntimeError("Trying to assign to a non-existing path.");
    return false;
}

// mp_linear_step (xgoal, ygoal, stepsize, checkall) and mp_linear_step_object (..., object).
template <bool kObject>
void F_MpLinearStep(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue* args) {
    CInstance* instance = SelfInstance(self);
    if (!instance) return;
    const int32_t object = kObject ? Arg_GetInt32(args, 3) : -3;
    const bool checkAll = kObject || Arg_GetBool(args, 3);
    Answer(result, MP_LinearStep(instance, Coordinate(args, 0), Coordinate(args, 1), Coordinate(args, 2),
                                 object, checkAll));
}

template <bool kObject>
void F_MpPotentialStep(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue* args) {
    CInstance* instance = SelfInstance(self);
    if (!instance) return;
    const int32_t object = kObject ? Arg_GetInt32(args, 3) : -3;
    const bool checkAll = kObject || Arg_GetBool(args, 3);
    Answer(result, MP_PotentialStep(instance, Coordinate(args, 0), Coordinate(args, 1), Coordinate(args, 2),
                                    object, checkAll));
}

// mp_linear_path (path, xgoal, ygoal, stepsize, checkall) and mp_linear_path_object (..., object).
template <bool kObject>
void F_MpLinearPath(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue* args) {
    int32_t path;
    if (!PathArgument(args, &path)) return;
    CInstance* instance = SelfInstance(self);
    if (!instance) return;
    const int32_t object = kObject ? Arg_GetInt32(args, 4) : -3;
    const bool checkAll = kObject || Arg_GetBool(args, 4);
    Answer(result, MP_LinearPath(instance, path, Coordinate(args, 1), Coordinate(args, 2),
                                 Coordinate(args, 3), object, checkAll));
}

// mp_potential_path (path, xgoal, ygoal, stepsize, factor, checkall) and its _object form.
template <bool kObject>
void F_MpPotentialPath(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t, RValue* args) {
    int32_t path;
    if (!PathArgument(args, &path)) return;
    CInstance* instance = SelfInstance(self);
    if (!instance) return;
    const int32_t object = kObject ? Arg_GetInt32(args, 5) : -3;
    const bool checkAll = kObject || Arg_GetBool(args, 5);
    Answer(result, MP_PotentialPath(instance, path, Coordinate(args, 1), Coordinate(args, 2),
                                    Coordinate(args, 3), Coordinate(args, 4), object, checkAll));
}

// mp_potential_settings (maxrot, rotstep, ahead, onspot): no result.
void F_MpPotentialSettings(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    MP_PotentialSettings(Coordinate(args, 0), Coordinate(args, 1), Coordinate(args, 2), Arg_GetBool(args, 3));
}

} // namespace

void MotionPlanningFunctions_Register() {
    Function_Add("mp_linear_step", F_MpLinearStep<false>, 4, true);
    Function_Add("mp_linear_step_object", F_MpLinearStep<true>, 4, true);
    Function_Add("mp_linear_path", F_MpLinearPath<false>, 5, true);
    Function_Add("mp_linear_path_object", F_MpLinearPath<true>, 5, true);
    Function_Add("mp_potential_settings", F_MpPotentialSettings, 4, true);
    Function_Add("mp_potential_step", F_MpPotentialStep<false>, 4, true);
    Function_Add("mp_potential_step_object", F_MpPotentialStep<true>, 4, true);
    Function_Add("mp_potential_path", F_MpPotentialPath<false>, 6, true);
    Function_Add("mp_potential_path_object", F_MpPotentialPath<true>, 6, true);
}
