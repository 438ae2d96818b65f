// What every layer and layer-element built-in shares: the result setters, the argument-count
// check, and the lookups of a layer argument and an element argument in the target room.
//
// The pattern of each built-in: store the default result, check the count (a wrong count reports
// the built-in's own text through ReportRuntimeError and changes nothing), take the target room
// (Layer_GetTargetRoom), find the layer or element, then read the remaining arguments and act.
// A missing room, layer or element is silent, a warning or a runtime error as each built-in says;
// each finds everything it needs before it changes anything.
#pragma once

#include <cstdint>

#include "runtime/arguments.h"
#include "runtime/value.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"

class CRoom;

namespace layer_builtin {

void SetReal(RValue& result, double value);
void SetBool(RValue& result, bool value); // kind 13
void SetRef(RValue& result, int32_t refType, int32_t index);
void SetUndefined(RValue& result);
// A new array of `count` slots (the number 0 each) -> its slots.
RValue* SetArray(RValue& result, int32_t count);

// false, after reporting the text, when the count is not the expected one.
bool CountIs(int32_t argc, int32_t expected, const char* text);
// CountIs with the text "<builtin>() - wrong number of arguments".
bool CountIsFor(int32_t argc, int32_t expected, const char* builtin);

// A layer argument: a string names the layer (ignoring case, first in list order, unnamed layers
// skipped); any other value is a layer reference or number, read without a range check and looked
// up by id. Null when the room is missing or nothing matches.
RoomLayer* FindLayer(CRoom* room, const RValue* args, int i);

// An element argument: the element of the id (read as int32) whose whole type word is T's type, so
// an element waiting for its removal is not found.
template <typename T>
T* FindElement(CRoom* room, const RValue* args, int i) {
    if (!room) return nullptr;
    return LayerElement_As<T>(Layer_FindElement(room, Arg_GetInt32(args, i)));
}

// The first element of the layer (from the front) with the id, null when none.
LayerElement* ElementWithId(const RoomLayer* layer, int32_t id);
// The first element of the layer (from the front) whose name equals the text ignoring case;
// unnamed elements never match.
LayerElement* ElementNamed(const RoomLayer* layer, const char* name);
// The element a layer-wide get_id gives: when the layer has a name, the first element named like
// it (ignoring case) if that one is of the type; else the element of the type nearest the back.
LayerElement* ElementNamedLikeLayer(const RoomLayer* layer, uint32_t type);

// A destroy built-in: the element of the id (argument 0, any type) in the room is marked for
// removal in the current room, removed at once elsewhere; nothing for no room or no element.
void DestroyElementArg(CRoom* room, const RValue* args);

} // namespace layer_builtin
