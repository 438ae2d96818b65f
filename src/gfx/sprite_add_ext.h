// sprite_add_ext: a new sprite whose image is fetched (a file or an http(s) address), decoded and
// cut into frames in the background; Image Loaded (60) reports each request once with
// {"filename", "id", "http_status", "status"}: 0 built, -2 sprite deleted, -3 not found or no
// sprite, -4 no bytes or pixels (or the loader refused the name), -6 the image was refused.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;
struct ImageLoadRequest;

// The new sprite's index, or -1 (the not-found event goes out first).
int32_t Sprite_AddExt(const char* source, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
// The HTTP completion of an address: the body handed to the request under "TextureLoadMutex" ->
// -1 (the request's own status reports it).
int32_t Sprite_OnHttpImageExt(HTTP_REQ_CONTEXT* record, void* requestId, int32_t* mapIndex);
// Posts Image Loaded for a finished request: the texture load manager's `imageDone`, which
// Draw_RegisterHooks installs at start-up.
void Sprite_OnImageRequestDone(const ImageLoadRequest& request, int32_t status);
// Posts Image Loaded (60) with {"filename", "id", "http_status", "status"}.
void Sprite_PostImageLoaded(const char* fileName, int32_t sprite, int32_t httpStatus, int32_t status);
