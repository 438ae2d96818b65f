// The run-time part of elements, which a running room's elements have and a definition's lack: the
// instance attached to an instance element, the tile blocks of a tile list, a particle system, a
// sequence instance. Made when a room starts (and for elements added with the start flag), released
// when a room ends; a definition's elements never get one.
#pragma once

class CRoom;
struct LayerElement;
struct LayerTileListElement;
struct RoomLayer;

// Makes the element's run-time part once (nothing when it is ready or of an unknown type). A
// sequence instance that cannot be made gives the warning "Couldn't create new sequence instance
// for layer element\n" and leaves the element to be tried at the next room start.
void Layer_InitElementRuntime(CRoom* room, RoomLayer* layer, LayerElement* element);
void Layer_BuildTileBlocks(CRoom* room, RoomLayer* layer, LayerTileListElement* element);
// Room start: every element's run-time part, then every instance on no layer placed, then instance
// elements of instances that no longer exist removed (automatic layers left empty destroyed), and
// deactivated instances' elements moved to the end of their room layers.
void Layer_InitRoomRuntime(CRoom* room);
// Releases the element's run-time part (the room may be null).
void Layer_FreeElementRuntime(CRoom* room, LayerElement* element);
// Room end: the run-time parts of every element of the room layers (UI layers keep theirs), and the
// layer script instance dropped.
void Layer_FreeRoomRuntime(CRoom* room);
