// The drawing instance: the instance whose own look a drawing shows, or null. While it is set, a
// skeleton sprite drawn uses that instance's skeleton state instead of the sprite's default pose.
// The room's drawing of instances, DrawSelf and DrawSpriteExt (and their built-ins) set it around
// their draws. Main thread only.
#pragma once

class CInstance;

extern CInstance* g_pDrawingInstance;

// Puts a drawing instance in place for one draw and the given one back after it, however the draw
// ends.
class DrawingInstanceScope {
public:
    DrawingInstanceScope(CInstance* during, CInstance* after) : after_(after) { g_pDrawingInstance = during; }
    ~DrawingInstanceScope() { g_pDrawingInstance = after_; }
    DrawingInstanceScope(const DrawingInstanceScope&) = delete;
    DrawingInstanceScope& operator=(const DrawingInstanceScope&) = delete;

private:
    CInstance* after_;
};
