// Sprite definitions of run-time texture groups: the style texturegroup_add hands over (a struct
// whose member "sprites" maps sprite names to definitions) becomes ordinary bitmap sprites whose
// frames are texture-page entries on the group's pages, with their box, speed, collision masks,
// nine-slice settings and, when asked for, a sequence of broadcast messages and frame timing.
//
// Member names are compared as variable ids, bound by SpriteDefinition_InitKeys. Every problem in a
// definition is one line on the debug console, kept in g_pTextureGroupError; the member is skipped
// and reading goes on. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/value.h"

class CSprite;
struct TextureGroup;
struct TPageEntry;

// The text of the last message written while a style was read ("" before the first).
extern const char* g_pTextureGroupError;

// Writes one problem of a style to the debug console as a line and keeps it in
// g_pTextureGroupError.
void SpriteDefinition_Report(const std::string& text);

// Binds every member name the definitions use to its variable id; again after the variable tables
// have been started anew (a new game). Cheap when nothing needs doing.
void SpriteDefinition_InitKeys();

// Reads the style (a struct; anything else holds no sprites), builds every defined sprite and
// makes their indices, in the order the "sprites" struct yields its members, the group's sprite
// list -> false only when the style has a member other than "sprites" (every valid sprite is still
// built).
bool TextureGroupStyle_Parse(TextureGroup* group, const RValue* style);

// Builds one sprite named `name` on the group's pages -> its index, or -1 when the definition is
// not a struct.
int32_t SpriteDefinition_Build(TextureGroup* group, const char* name, const RValue* definition);

// What a definition says, read before the sprite is made.
struct SpriteNineSliceDefinition {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    int32_t tileModes[5] = {0, 0, 0, 0, 0}; // left, top, right, bottom, centre
};
struct SpriteMessageDefinition {
    double frame = 0;
    bool hasText = false;
    std::string text;
};
struct SpriteFrameInfoDefinition {
    double frame = 0;
    double duration = 1;
    int32_t imageIndex = 0;
};

// What a defined sprite's sequence needs of the sequence layer (above this one), filled by
// Sequence_RegisterHooks. Empty: the sprite gets no sequence.
struct SpriteDefinitionHooks {
    // Makes the sprite's sequence: the messages as broadcast-message keyframes, the frame timing
    // (or one key per frame without it) as a sprite-frames track.
    void (*buildSequence)(CSprite* sprite, const std::vector<SpriteMessageDefinition>& messages,
                          const std::vector<SpriteFrameInfoDefinition>& frameInfo) = nullptr;
};
extern SpriteDefinitionHooks g_SpriteDefinitionHooks;

// Fills the sprite's collision masks from the given mask arrays (values holding arrays of numbers)
// by the bbox kind: -1 and 0 copy them, 2 an ellipse, 3 a diamond over the bounding box.
void SpriteDefinition_BuildMasks(CSprite* sprite, const char* name, const std::vector<const RValue*>& masks,
                                 int32_t bboxKind);

// Each reads one struct of its kind into `out` (which holds the defaults); unknown members are
// reported for the named sprite. A frame's "tp" names one of the group's pages.
void SpriteDefinition_ParseFrame(const TextureGroup* group, const char* name, BRObjectBase* frame,
                                 TPageEntry* out);
void SpriteDefinition_ParseNineSlice(const char* name, BRObjectBase* nineSlice,
                                     SpriteNineSliceDefinition* out);
void SpriteDefinition_ParseMessage(const char* name, BRObjectBase* message, SpriteMessageDefinition* out);
void SpriteDefinition_ParseFrameInfo(const char* name, BRObjectBase* frameInfo,
                                     SpriteFrameInfoDefinition* out);
