// Colours of slots and attachments: four channels, 1 meaning full.
#pragma once

namespace skel {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

} // namespace skel
