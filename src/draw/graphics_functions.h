// The graphics built-ins: display, window, screen capture, colours, primitives, sprite, font and
// texture information, text, sprite drawing, surfaces, skeletons, vector sprites and the debug
// overlay, 332 names registered by one function at the Graphic group's place of InitTXLFunctions.
// Built-ins are numbered in registration order, so the table's order fixes their ids.
//
// A name's handler is named in its row (graphics_functions.cpp). Rows whose handler is not built
// yet share one placeholder that raises a runtime error naming the built-in; a handler that arrives
// later takes its row in place, so no id moves. Both spellings of a name (colour/color,
// minimise/minimize) and skeleton_animation_get/_get_ext always share one handler: a handler in
// this layer or below is named in every row it serves; one that lives above this layer is put in
// with Function_Replace for every spelling by its own registration function, which runs after the
// Graphic group.
#pragma once

#include "runtime/function_types.h"

// Registers the 332 graphics built-ins in their order.
void GraphicsFunctions_Register();

// The handler of the rows not built yet.
// LEAST(draw): raises "<name>() is not available in this runner" until the row's handler comes.
void F_GraphicsNotBuilt(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args);
