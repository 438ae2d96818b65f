// Sprites loaded over HTTP for extension libraries: the record that says which sprite a download
// fills, and the completion and clean-up routines a library hands to the HTTP services with it.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// 20 bytes: the sprite and the four parameters of the load.
struct SpriteLoadRecord {
    int32_t sprite;
    int32_t params[4];
};
static_assert(sizeof(SpriteLoadRecord) == 20, "the sprite-load record is 20 bytes");

// A new empty sprite (its index into *spriteIndex) and its record (memory manager).
SpriteLoadRecord* SpriteLoad_Create(int32_t* spriteIndex, int32_t param1, int32_t param2, int32_t param3,
                                    int32_t param4);
// sprite_add's completion (`Sprite_OnImageDownloaded`) for the record's sprite and parameters
// -> 60 (Image Loaded).
int32_t SpriteLoad_Complete(HTTP_REQ_CONTEXT* request, void* record, int32_t* mapIndex);
// Frees the request's record.
void SpriteLoad_Cleanup(HTTP_REQ_CONTEXT* request);
