// The application-surface and GUI-size built-ins of the system group: application_surface_enable,
// _is_enabled, _draw_enable, _is_draw_enabled, application_get_position, display_set_gui_size,
// display_set_gui_maximise (both spellings), display_get_gui_width and _height.
#pragma once

// Registers them in that order (at the system group's place of InitTXLFunctions).
void AppSurfaceFunctions_Register();
