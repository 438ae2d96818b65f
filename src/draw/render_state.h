// The render-state manager: the drawing state record and its stack.
#pragma once

class RenderStateManager {
public:
    // Puts the render-state record back to its defaults (once per frame, and at game end).
    static void Reset();
};
