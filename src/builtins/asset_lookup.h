// Finding assets by name, the names of asset kinds, asset references and lists of texts taken
// from an argument: what the asset built-ins share.
//
// Asset kinds are the low byte of an asset reference's type (0 object .. 13 tileset).
#pragma once

#include <cstdint>
#include <vector>

struct RValue;

// The index of the asset with that name and its kind in *kind, trying the kinds in a fixed order
// (objects, sprites, sounds, tilesets, paths, fonts, timelines, scripts, built-in functions, rooms,
// shaders, sequences, animation curves, particle systems); -1 when none has it (*kind untouched).
// Names compare exactly. Scripts give their id (100000 + row), built-ins their index.
// LEAST(builtins) until the asset tables are all built: objects, scripts, built-ins and rooms are
// searched directly, the kinds of the layers above through the finders they register; sprites,
// sounds, tilesets, fonts, timelines, shaders, sequences and curves have no names to search yet.
int32_t Asset_FindByName(const char* name, int32_t* kind);
// A finder for an asset kind of a layer above the built-ins: the index of a name, or -1.
using AssetFinder = int32_t (*)(const char* name);
void Asset_RegisterFinder(int32_t kind, AssetFinder finder);

// "object", "sprite", ... "tile set"; "unknown" for 12 and any other kind.
const char* AssetKind_GetName(int32_t kind);
// For a reference whose type is 0x1000000 to 0x100000D: its index, and the kind in *kind;
// anything else: -1 with *kind untouched.
int32_t AssetRef_GetKind(const RValue* value, int32_t* kind);

// The texts of argument i: a string gives one text, an array its string elements in order (other
// elements skipped). An array without storage prints "%s: array parameter %d invalid\n", any other
// kind "%s: parameter %d should be string or array of strings\n" (the name, the argument counted
// from 1) to the debug console; both give false and no texts. The texts point into the values.
bool Arg_GetStringList(const RValue* args, int32_t i, const char* builtinName, std::vector<const char*>* out);
