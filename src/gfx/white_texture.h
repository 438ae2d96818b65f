// The texture untextured primitives are batched with.
#pragma once

struct GRTexture;

// The opaque white texture: its texels times the vertex colour give the vertex colour.
// LEAST(gfx): the fallback texture (16 x 16 opaque white) stands in until the display makes the
// 1 x 1 white texture page at start-up; null without a display.
GRTexture* WhiteTexture();
