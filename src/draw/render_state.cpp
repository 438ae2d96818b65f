#include "draw/render_state.h"

// The render states join here when the renderer is built; until then there is nothing to reset.
void RenderStateManager::Reset() {}
