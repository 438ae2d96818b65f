// The window and display built-ins of the graphics table (graphics_functions.cpp names them in
// their rows): the window's full screen, border, caption, cursor, colour, limits, position and
// size, the monitors, the mouse in window and room coordinates, and the display's size, mouse,
// reset, timing method and sleep margin.
#pragma once

#include "runtime/function_types.h"

#define WINDOW_BUILTIN(name)                                                                                 \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args)

WINDOW_BUILTIN(F_DisplayGetWidth);
WINDOW_BUILTIN(F_DisplayGetHeight);
WINDOW_BUILTIN(F_DisplayGetFrequency);
WINDOW_BUILTIN(F_DisplayGetOrientation);
WINDOW_BUILTIN(F_DisplayReset);
WINDOW_BUILTIN(F_DisplayMouseGetX);
WINDOW_BUILTIN(F_DisplayMouseGetY);
WINDOW_BUILTIN(F_DisplayMouseSet);
WINDOW_BUILTIN(F_DisplayReturnZero);
WINDOW_BUILTIN(F_DisplaySetTimingMethod);
WINDOW_BUILTIN(F_DisplayGetTimingMethod);
WINDOW_BUILTIN(F_DisplaySetSleepMargin);
WINDOW_BUILTIN(F_DisplayGetSleepMargin);

WINDOW_BUILTIN(F_WindowDoNothing);
WINDOW_BUILTIN(F_WindowReturnOne);
WINDOW_BUILTIN(F_WindowReturnZero);
WINDOW_BUILTIN(F_WindowSetFullscreen);
WINDOW_BUILTIN(F_WindowGetFullscreen);
WINDOW_BUILTIN(F_WindowEnableBorderlessFullscreen);
WINDOW_BUILTIN(F_WindowGetBorderlessFullscreen);
WINDOW_BUILTIN(F_WindowSetShowBorder);
WINDOW_BUILTIN(F_WindowGetShowBorder);
WINDOW_BUILTIN(F_WindowSetCaption);
WINDOW_BUILTIN(F_WindowGetCaption);
WINDOW_BUILTIN(F_WindowSetCursor);
WINDOW_BUILTIN(F_WindowGetCursor);
WINDOW_BUILTIN(F_WindowSetColour);
WINDOW_BUILTIN(F_WindowGetColour);
WINDOW_BUILTIN(F_WindowSetMinWidth);
WINDOW_BUILTIN(F_WindowSetMaxWidth);
WINDOW_BUILTIN(F_WindowSetMinHeight);
WINDOW_BUILTIN(F_WindowSetMaxHeight);
WINDOW_BUILTIN(F_WindowSetPosition);
WINDOW_BUILTIN(F_WindowSetSize);
WINDOW_BUILTIN(F_WindowSetRectangle);
WINDOW_BUILTIN(F_WindowCenter);
WINDOW_BUILTIN(F_WindowGetX);
WINDOW_BUILTIN(F_WindowGetY);
WINDOW_BUILTIN(F_WindowGetWidth);
WINDOW_BUILTIN(F_WindowGetHeight);
WINDOW_BUILTIN(F_WindowGetVisibleRects);
WINDOW_BUILTIN(F_WindowMinimise);
WINDOW_BUILTIN(F_WindowRestore);
WINDOW_BUILTIN(F_WindowMouseGetX);
WINDOW_BUILTIN(F_WindowMouseGetY);
WINDOW_BUILTIN(F_WindowMouseSet);
WINDOW_BUILTIN(F_WindowMouseSetLocked);
WINDOW_BUILTIN(F_WindowMouseGetLocked);
WINDOW_BUILTIN(F_WindowMouseGetDeltaX);
WINDOW_BUILTIN(F_WindowMouseGetDeltaY);
WINDOW_BUILTIN(F_WindowViewMouseGetX);
WINDOW_BUILTIN(F_WindowViewMouseGetY);
WINDOW_BUILTIN(F_WindowViewsMouseGetX);
WINDOW_BUILTIN(F_WindowViewsMouseGetY);

#undef WINDOW_BUILTIN
