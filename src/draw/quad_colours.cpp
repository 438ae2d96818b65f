#include "draw/quad_colours.h"

bool g_CornerIdMarking = false;

namespace {

constexpr uint32_t kWhite[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
constexpr uint32_t kWhiteMarked[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
uint32_t g_Computed[4];

} // namespace

const uint32_t* GR_GetQuadColours(int32_t colour, float alpha) {
    const uint32_t rgb = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    if (rgb == 0xFFFFFFu && alpha >= 1.0f) return g_CornerIdMarking ? kWhiteMarked : kWhite;
    // Truncated, then clamped; NaN gives 0.
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled >= 255.0f ? 255u : (scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0u);
    const uint32_t c = rgb | a << 24;
    if (!g_CornerIdMarking) {
        g_Computed[0] = g_Computed[1] = g_Computed[2] = g_Computed[3] = c;
    } else {
        const uint32_t b = c & ~0x10001u;
        g_Computed[0] = b;
        g_Computed[1] = b | 1u;
        g_Computed[2] = b | 0x10000u;
        g_Computed[3] = b | 0x10001u;
    }
    return g_Computed;
}
