// Layers from room data, running-room copies and saved layers.
//
// The room data's layer list (the word at 92 of a room record, level 2 and above), little-endian,
// "offset" a file offset (0: none):
//   u32 count N; N offsets of layer records.
// Layer record: 0 name   4 id   8 type (1 background, 2 instances, 3 assets, 4 tiles, 6 effect;
//   other types: no elements)   12 depth   16 x offset f32   20 y offset f32   24 hspeed f32
//   28 vspeed f32   32 visible   36 effect enabled   40 effect type name (0: none)
//   44 effect parameter count P   48 P entries {value type (0 number, 1 colour, 2 sampler),
//   name offset, value text offset}; the type's data at D = 48 + 12P:
//   1 background: visible, foreground, sprite, htiled, vtiled, stretch, colour u32 (blend low 24
//     bits, alpha top byte), image index f32, image speed f32, speed type
//   2 instances: count C, C instance ids
//   3 assets: offsets of the legacy-tile (48-byte records), sprite (44), sequence (44),
//     particle-system (36) and text (80) lists, each a count and that many record offsets
//   4 tiles: tileset, width, height, then the coded cells (tilemap.h); a tilemap only for a
//     tileset of 0 or more
// Every count and offset is checked against the file: a damaged list fails the load.
#pragma once

#include <cstdint>

class CRoom;
class FileView;
class IBuffer;

// Builds a definition's layers and elements from its layer list (nothing is started), raising the
// largest room-data layer id -> false (DataFile_Error naming the room) when the list is damaged.
bool Layer_LoadRoomLayers(CRoom* room, const FileView& view, uint64_t list, const char* roomName);
// Replaces the running room's layers by copies of the definition's: same order, ids and element
// ids; coded cells decoded; scripts and effects stored through the layer's setters.
void Layer_CopyLayers(CRoom* target, const CRoom* source);
// Saved layers (layer_saved.cpp; RoomLayer::Serialise writes them): reads one saved layer with its
// background, tilemap, sprite and tile elements into the room (new element ids; started when the
// room is the current one) -> false when the record is damaged (it ends early, a count or a
// tilemap's grid does not fit in the rest of the buffer), the reason in Layer_LastSavedError. The
// layer joins the room before its elements are read: a room that read a damaged layer is to be
// discarded.
bool Layer_ReadSaved(CRoom* room, IBuffer* buffer);
const char* Layer_LastSavedError();
// The fewest bytes of a saved layer record (a one-byte name, no elements).
constexpr uint32_t LAYER_SAVED_RECORD_MIN_BYTES = 4 + 1 + 4 * 11 + 4 * 4;
