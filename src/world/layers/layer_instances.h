// Instances on layers and depth changes.
//
// Every instance in a room sits on one layer through its instance element. While an instance
// carries INSTFLAG_ON_LAYER its layer id names the layer whose list holds its element, the room's
// instance-element map maps its id to that element, the element holds the instance, and
// INSTFLAG_UI_LAYER is set exactly when the layer's kind is not 1, INSTFLAG_SCREEN_UI_LAYER exactly
// when it is 4. An instance's depth is matched with layer depths truncated toward zero.
//
// Placing an instance by depth (CRoom::AddInstanceToLayer) uses the first automatic layer of that
// depth, walking the layer list until the first deeper layer of any kind; without one an automatic
// layer is made. Each operation does nothing when an argument is missing.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct LayerInstanceElement;
struct RoomLayer;

// Puts an instance that is on no layer onto the layer: an element of the room that already names
// the instance without holding one is reused (it keeps its id and place), else a fresh element
// with the next id and the order key is inserted (at the end for an instance in the deactivated
// list). The instance takes the layer's id, flags and depth. An element that already holds an
// instance gives the warning "Attempting to add instance %d multiple times to a layer\n".
void Layer_AddInstance(CRoom* room, RoomLayer* layer, CInstance* instance, int32_t order);
// Gives an instance element of a running room its live instance (its run-time part), taking the
// instance off the element it was on; the instance's depth is kept.
void Layer_AttachInstanceElement(CRoom* room, RoomLayer* layer, LayerInstanceElement* element);
// Moves the instance's element on its room layer: to the end while deactivated, else to the front.
void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance);
// Acts on a changed depth (between stages): within 20 of its automatic layer that holds it alone,
// the layer moves (merging into an automatic layer already there); otherwise the instance leaves
// its layer (an automatic layer left empty is destroyed) for the automatic layer of the new depth.
void Layer_ApplyInstanceDepth(CRoom* room, CInstance* instance);
// Changes a layer's depth and its place in the list (before the layers of the new depth when the
// depth falls, after them when it rises, never past a layer of another kind); with merge set an
// automatic layer meeting an automatic layer of exactly the new depth is merged into it and freed.
void Layer_SetDepth(CRoom* room, RoomLayer* layer, int32_t depth, bool merge);
