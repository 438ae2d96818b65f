// The frame wrap of animations: layers, skeletons and sequences bring a frame position back into
// a frame count with it.
//
// LEAST(gfx): it stands alone here until the sprite masks and bounding boxes arrive with it.
#pragma once

// The position unchanged when count <= 0 or 0 <= position < count; otherwise
// fmod(fmod(position, count) + count, count), all in single precision, so a negative position
// counts from the end (-0.5 in 4 gives 3.5).
float WrapFrame(float position, float count);
