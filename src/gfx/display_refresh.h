// The refresh rate the display built-ins report.
#pragma once

// The current display mode's refresh rate of the main window's display, 0 when it cannot be had
// (no display).
float Display_GetRefreshRate();
