#include "draw/surface_stack.h"

void GR_Surface_ForgetCamera(int32_t) {}
