// The drawing instance: the instance whose own look a drawing shows, or null. While it is set, a
// skeleton sprite drawn uses that instance's skeleton state instead of the sprite's default pose.
// The room's drawing of instances, DrawSelf and DrawSpriteExt (and their built-ins) set it around
// their draws. Main thread only.
#pragma once

class BRObjectBase;
class CInstance;

extern CInstance* g_pDrawingInstance;

// Puts a drawing instance in place for one draw and the given one back after it, however the draw
// ends. The drawing instance is also the current skeleton instance (gfx/skeleton_instance.h) for
// that draw; the one before is put back after it.
class DrawingInstanceScope {
public:
    DrawingInstanceScope(CInstance* during, CInstance* after);
    ~DrawingInstanceScope();
    DrawingInstanceScope(const DrawingInstanceScope&) = delete;
    DrawingInstanceScope& operator=(const DrawingInstanceScope&) = delete;

private:
    CInstance* after_;
    BRObjectBase* skeletonBefore_;
};
