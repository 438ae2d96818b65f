// The drawing instance: the instance whose own look a drawing shows, or null. While it is set, a
// skeleton sprite drawn uses that instance's skeleton state instead of the sprite's default pose.
// The room's drawing of instances, DrawSelf and DrawSpriteExt (and their built-ins) set it around
// their draws. Main thread only.
#pragma once

class CInstance;

extern CInstance* g_pDrawingInstance;
