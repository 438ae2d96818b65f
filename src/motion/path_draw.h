// Drawing a path (draw_path): its points walked at even steps as one line strip in the draw
// colour at the current draw depth.
#pragma once

#include <cstdint>

class CPath;

// Unless absolute the path is moved so that its first point lies at (x, y). The strip has the
// length / 4 points (rounded to the nearest, one more for a closed path); none draws nothing.
void Path_Draw(const CPath* path, float x, float y, bool absolute);

// Puts draw_path's handler into its row of the graphics built-ins (after the Graphic group).
void PathDrawFunction_Register();
