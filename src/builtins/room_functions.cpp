#include "builtins/room_functions.h"

#include "base/console.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

void RoomResult(RValue& result, int32_t index) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_ROOM, index);
}

void F_RoomAdd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RoomResult(result, Room_Add());
}

void F_RoomDuplicate(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RoomResult(result, Room_Duplicate(Arg_GetInt32(args, 0)));
}

void F_RoomAssign(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (!Room_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)))
        ReportRuntimeError("Error assigning a room.");
}

void F_RoomInstanceAdd(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    CRoom* room = Room_Data(Arg_GetInt32(args, 0));
    const int32_t id =
        room ? room->AddInstanceDefinition(static_cast<float>(Arg_GetReal(args, 1)),
                                           static_cast<float>(Arg_GetReal(args, 2)), Arg_GetInt32(args, 3))
             : -1;
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_INSTANCE, id);
}

void F_RoomInstanceClear(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (CRoom* room = Room_Data(Arg_GetInt32(args, 0))) room->FreeInstanceDefinitions();
}

void F_RoomNext(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RoomResult(result, Room_Next(Arg_GetInt32(args, 0)));
}

void F_RoomPrevious(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    RoomResult(result, Room_Previous(Arg_GetInt32(args, 0)));
}

// room = value: a room change through RoomGoto with the transition kind (always 0).
bool SV_Room(BRObjectBase*, int32_t, const RValue* value) {
    RoomGoto(Arg_GetInt32(value, 0), g_TransitionKind);
    return true;
}

} // namespace

void RoomGoto(int32_t room, int32_t /*transitionKind: rooms change without transitions*/) {
    const int32_t pending = g_RoomChangeCode;
    if (pending == ROOM_CHANGE_END_GAME || pending == ROOM_CHANGE_ABORT) {
        g_pDebugConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    if (!Room_Exists(room)) {
        // The request is not left pending: a script that catches the error goes on without a room
        // change to a room that does not exist.
        ReportRuntimeError("Unexisting room number: %d", room);
        g_RoomChangeCode = ROOM_CHANGE_ABORT; // reached only while errors are suppressed
        return;
    }
    g_RoomChangeCode = room; // a later request in the same frame replaces this one
}

void RoomFunctions_Register() {
    BuiltinVariable_Provide("room", nullptr, SV_Room);
    Function_Add("room_add", F_RoomAdd, 0, true);
    Function_Add("room_duplicate", F_RoomDuplicate, 1, true);
    Function_Add("room_assign", F_RoomAssign, 2, true);
    Function_Add("room_instance_add", F_RoomInstanceAdd, 4, true);
    Function_Add("room_instance_clear", F_RoomInstanceClear, 1, true);
    Function_Add("room_next", F_RoomNext, 1, true);
    Function_Add("room_previous", F_RoomPrevious, 1, true);
}
