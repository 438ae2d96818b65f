#include "gfx/frame_wrap.h"

#include <cmath>

float WrapFrame(float position, float count) {
    if (count <= 0 || (position >= 0 && position < count)) return position;
    return std::fmod(std::fmod(position, count) + count, count);
}
