#include "runner/save/game_save_functions.h"

#include "runner/save/game_load.h"
#include "runner/save/game_save.h"
#include "runtime/arguments.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"

namespace {

// A buffer reference, or a plain number, as the buffer index.
int32_t BufferIndex(const RValue* args) {
    return static_cast<int32_t>(RefArg_Check(args, 0, REFTYPE_BUFFER));
}

void F_GameSave(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    GameSave_ToFile(Arg_GetString(args, 0));
}
void F_GameSaveBuffer(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    GameSave_ToBuffer(BufferIndex(args));
}
void F_GameLoad(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    GameLoad_FromFile(Arg_GetString(args, 0));
}
void F_GameLoadBuffer(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    GameLoad_FromBuffer(BufferIndex(args));
}

} // namespace

void GameSaveFunctions_Register() {
    Function_Add("game_save", F_GameSave, 1, true);
    Function_Add("game_save_buffer", F_GameSaveBuffer, 1, true);
    Function_Add("game_load", F_GameLoad, 1, true);
    Function_Add("game_load_buffer", F_GameLoadBuffer, 1, true);
}
