// The multisample counts the display device offers, as the built-in variable display_aa reads them.
#pragma once

#include <cstdint>

// Bits 2, 4, 8 and 16 set for the sample counts 2, 4, 8 and 16 that the device supports for both
// the colour format (R8G8B8A8_UNORM) and the depth-stencil format (D24_UNORM_S8_UINT); 0 without a
// device. Asked of the device once per device made.
int32_t Display_AAMask();
