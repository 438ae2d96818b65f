// The completion of a download into a sprite: sprite_add's and sprite_replace's addresses, and the
// sprite loads extension libraries start through the runner interface.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// What the download fills in when it completes.
struct SpriteDownload {
    int32_t sprite;
    int32_t frames;
    int32_t xOrigin, yOrigin;
    bool removeBackground, smooth;
};

// Main thread, from the asynchronous-result pass: the map {"filename", "id", "http_status",
// "status"} ("status" -1 when no bytes arrived, else 0); with status 200 and bytes the image is
// decoded into the sprite when the slot still holds one ("Failed to decode data in Sprite_Add
// %s\n" when it cannot be); the sprite's index is set and its instances' masks marked -> 60 (Image
// Loaded).
int32_t Sprite_OnImageDownloaded(HTTP_REQ_CONTEXT* request, const SpriteDownload& load, int32_t* mapIndex);
