#include "draw/sprite_definition.h"

// LEAST(draw): the declarations only; the definitions are read into sprites by the next step.

const char* g_pTextureGroupError = "";

void SpriteDefinition_InitKeys() {}

bool TextureGroupStyle_Parse(TextureGroup*, const RValue*) {
    return true;
}

int32_t SpriteDefinition_Build(TextureGroup*, const char*, const RValue*) {
    return -1;
}

void SpriteDefinition_BuildMasks(CSprite*, const char*, const std::vector<const RValue*>&, int32_t) {}

void SpriteDefinition_ParseFrame(const TextureGroup*, const char*, BRObjectBase*, TPageEntry*) {}
void SpriteDefinition_ParseNineSlice(const char*, BRObjectBase*, SpriteNineSliceDefinition*) {}
void SpriteDefinition_ParseMessage(const char*, BRObjectBase*, SpriteMessageDefinition*) {}
void SpriteDefinition_ParseFrameInfo(const char*, BRObjectBase*, SpriteFrameInfoDefinition*) {}
