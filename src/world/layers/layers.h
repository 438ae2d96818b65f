// A room's layers and elements: making layers, adding elements in order, and the lookups every
// layer built-in uses. The room's layer list and its three maps are fields of CRoom (room.h).
//
// Every operation that takes a room does nothing (or gives null, -1 or false) when the room is
// missing; the same holds for a missing layer or element argument. Main thread only.
#pragma once

#include <cstdint>

#include "world/hash_map.h"
#include "world/layers/layer_records.h"

class CRoom;

// A new layer with the next layer id, the depth, the kind and a copy of the name (owned); with a
// room it joins the layer list in order and the layer-id map, without one it is returned alone.
RoomLayer* Layer_CreateLayer(CRoom* room, int32_t depth, const char* name, int32_t kind);
// The same, automatic, kind 1 and unnamed.
RoomLayer* Layer_CreateAutomaticLayer(CRoom* room, int32_t depth);

// Puts a layer that belongs to no room into the room's layer list by the layer order, and into the
// layer-id map.
void Layer_LinkLayer(CRoom* room, RoomLayer* layer);
// Appends a layer at the end of the room's list (copies keep their source's order) and maps it.
void Layer_AppendLayer(CRoom* room, RoomLayer* layer);
// Moves a layer of the room's list to just before another (null: to the end).
void Layer_MoveLayer(CRoom* room, RoomLayer* layer, RoomLayer* before);
// Takes a layer out of the room's list and the layer-id map; its elements stay with it.
void Layer_UnlinkLayer(CRoom* room, RoomLayer* layer);
// Lets go of a layer record's name, effect settings, proxy and values and returns it to its pool;
// its element list must be empty.
void Layer_DestroyRecord(RoomLayer* layer);

// Links an element into the layer (at the end, or by the element order), counts it, sets its layer
// and maps it by id (and an instance element by its instance id).
void Layer_InsertElement(CRoom* room, RoomLayer* layer, LayerElement* element, bool atEnd);
// Unlinks an element from its layer's list (count -1); the maps are the caller's.
void Layer_UnlinkElement(LayerElement* element);
// Gives the element the next element id and inserts it; with start set, makes its run-time part
// (a sequence's create event runs). -> the element id, or -1 when room, layer or element is missing.
int32_t Layer_AddElement(CRoom* room, RoomLayer* layer, LayerElement* element, bool start);
// The same on the first layer of that depth in list order (automatic ones only when makeLayer is
// set), looking while the layers' depths are not greater; with none, an automatic layer is made
// when makeLayer is set, else the result is -1.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, LayerElement* element, bool start,
                                bool makeLayer);

RoomLayer* Layer_FindLayerById(const CRoom* room, int32_t id);
// The first layer in list order whose name equals the name ignoring case; unnamed layers never match.
RoomLayer* Layer_FindLayerByName(const CRoom* room, const char* name);
// The first layer in list order with the depth (automatic ones only when asked); the walk stops at
// the first layer of a greater depth.
RoomLayer* Layer_FindLayerAtDepth(const CRoom* room, int32_t depth, bool automaticOnly);
// The element with the id (and its layer when asked): the room's last-found element when it has
// the id, else the element map, whose hit becomes the last-found element.
LayerElement* Layer_FindElement(CRoom* room, int32_t id, RoomLayer** layerOut = nullptr);
LayerElement* Layer_FindInstanceElement(const CHashMapInt<LayerElement*>& map, int32_t instanceId);
// The id of the layer holding the instance's element, -1 when there is none.
int32_t Layer_GetInstanceLayerId(const CRoom* room, int32_t instanceId);
