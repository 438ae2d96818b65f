#include "motion/particle.h"

#include <algorithm>

#include "base/random.h"
#include "draw/colour.h"

namespace {

// A colour parameter as the draws read it: unsigned, then single precision.
float Param(int32_t p) {
    return static_cast<float>(static_cast<uint32_t>(p));
}

float Draw(int32_t lo, int32_t hi) {
    return Particle_RandomRange(Param(lo), Param(hi), 0);
}

uint32_t Merge(int32_t a, int32_t b, float t) {
    return MergeColour(static_cast<uint32_t>(a), static_cast<uint32_t>(b), t);
}

} // namespace

float Particle_RandomRange(float lo, float hi, int32_t) {
    const float d = hi - lo;
    if (d <= 0) return lo;
    return static_cast<float>(Random_Real(1) * static_cast<double>(d) + static_cast<double>(lo));
}

void CParticle::ComputeColour() {
    const int32_t* p = colourParam;
    if (age > 0 && life > 0) {
        const float lifetime = static_cast<float>(life);
        switch (colourMode) {
        case 0:
            colour = p[0];
            break;
        case 1:
            colour =
                static_cast<int32_t>(Merge(p[0], p[1], std::min(1.0f, static_cast<float>(age) / lifetime)));
            break;
        case 2: {
            const float u = std::min(2.0f, static_cast<float>(age + age) / lifetime);
            colour = static_cast<int32_t>(u < 1.0f ? Merge(p[0], p[1], u) : Merge(p[1], p[2], u - 1.0f));
            break;
        }
        default:
            break;
        }
        return;
    }
    switch (static_cast<uint32_t>(colourMode)) {
    case 0:
    case 1:
    case 2:
        colour = p[0];
        break;
    case 3: {
        const auto red = static_cast<int32_t>(Draw(p[0], p[1]));
        const auto green = static_cast<int32_t>(Draw(p[2], p[3]));
        const auto blue = static_cast<int32_t>(Draw(p[4], p[5]));
        colour = (red & 255) + (green & 255) * 256 + (blue & 255) * 65536;
        break;
    }
    case 4: {
        const auto hue = static_cast<float>(static_cast<int32_t>(Draw(p[0], p[1])));
        const auto saturation = static_cast<float>(static_cast<int32_t>(Draw(p[2], p[3])));
        const auto value = static_cast<float>(static_cast<int32_t>(Draw(p[4], p[5])));
        colour = static_cast<int32_t>(HSVColour(hue, saturation, value).ToColour());
        break;
    }
    case 5:
        colour = static_cast<int32_t>(Merge(p[0], p[1], static_cast<float>(Random_Real(1))));
        break;
    default:
        break;
    }
}
