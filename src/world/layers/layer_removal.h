// Element removal, layer destruction, held UI layers and the deferred removals.
//
// Built-ins that destroy an element of the current room only mark it (Layer_MarkForRemoval): it
// stays in its layer, findable by id, until the deferred changes of the stage are applied. UI
// layers (kinds 2 and 4) outlive their room: at room end they are held with their elements on the
// pending list and join the next room at its start, their elements keeping their ids.
// Each operation does nothing when an argument is missing (Layer_FlushPendingLayers needs a room).
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct LayerElement;
struct RoomLayer;

// Takes the element out of its layer and the room's maps, releases its run-time part and owned
// parts, and returns it to its pool. With destroyInstance set, the instance of an instance element
// is destroyed; with unmark set, the element leaves the pending removals first. -> false for an
// element of unknown type ("Trying to remove layer element of unknown type: %d\n"), which stays.
bool Layer_FreeElement(CRoom* room, RoomLayer* layer, LayerElement* element, bool destroyInstance,
                       bool unmark);
// Finds the element by id and frees it; then, when asked, destroys its layer if that is automatic
// and empty.
void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyLayer, bool destroyInstance, bool unmark);
void Layer_RemoveElementDirect(CRoom* room, LayerElement* element, bool destroyEmptyLayer,
                               bool destroyInstance, bool unmark);
// Takes the instance's element out of the layer (an automatic layer left empty is destroyed).
// An element found on another layer gives "Layer system integrity compromised, instance %d not on
// layer %d\n" and nothing changes.
void Layer_RemoveInstance(CRoom* room, RoomLayer* layer, CInstance* instance);
// Destroys a layer with all its elements, destroying the instances on it; a layer already being
// destroyed is left to the destruction under way.
void Layer_DestroyLayer(CRoom* room, int32_t id);
// Empties the room's layer list (room layers destroyed without destroying instances, UI layers
// held) and gives the maps back their first capacity, empty and usable.
void Layer_RemoveAllLayers(CRoom* room);
// Frees every layer of the room, UI layers too (a room that is deleted).
void Layer_FreeRoomLayers(CRoom* room);
// Moves the room's UI layers onto the pending list (a persistent room's end).
void Layer_HoldUILayers(CRoom* room);
// Puts every held UI layer into the room (room start, game load), elements mapped again.
void Layer_FlushPendingLayers(CRoom* room);
int32_t Layer_PendingLayerCount();
// Frees the held UI layers (a new game data file).
void Layer_DiscardPendingLayers();

// A destroy built-in's removal: an element of the current room is marked (0x10000 in its type
// word) and waits in the pending removals; in another room it is removed at once (an automatic
// layer left empty destroyed, no instance destroyed).
void Layer_MarkForRemoval(CRoom* room, LayerElement* element);
// Between stages: each pending element loses its mark and is removed from the room (an automatic
// layer left empty destroyed, no instance destroyed); the set ends empty.
void Layer_ApplyPendingRemovals(CRoom* room);
int32_t Layer_PendingRemovalCount();
bool Layer_IsPendingRemoval(const LayerElement* element);
void Layer_ClearPendingRemovals();
