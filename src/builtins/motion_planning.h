// Motion planning: stepping an instance toward a goal in a straight line, or around obstacles with a
// potential-field search of directions, and recording either kind of walk into a path without
// moving the instance. Coordinates are floats in room pixels; directions are degrees with 0 to the
// right and 90 up (y grows downward).
//
// A position is free for the instance when, with object -3, it meets no instance there (check all)
// or no solid instance; with any other object, when it meets no instance of that object. "Moving to
// p" sets the direction toward p, then the position.
//
// A goal, step, factor or position that is not finite gives false at once and changes nothing: a
// walk toward a NaN goal would never reach it nor stop moving.
#pragma once

#include <cstdint>

class CInstance;

// The potential-field settings, one set for the runner.
struct MotionPlanningSettings {
    float maxRotation = 30;   // largest change of direction in one step (degrees)
    float rotationStep = 10;  // increment of the angular search (degrees)
    float lookAhead = 3;      // multiple of the step that must be free ahead of the next position
    bool rotateOnSpot = true; // when no direction works, turn by the maximum rotation
};
const MotionPlanningSettings& MP_GetSettings();
// Each number raised to at least 1; the flag as given.
void MP_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot);
// Back to the defaults (game start, tests).
void MP_ResetSettings();

// The direction from (x1, y1) to (x2, y2) in [0, 360] (a straight-down goal is 270, none 0).
float MP_PointDirection(float x1, float y1, float x2, float y2);

// One step toward the goal -> true when the goal was within the step (reached, or blocked there).
bool MP_LinearStep(CInstance* instance, float x, float y, float step, int32_t object, bool checkAll);
// One step toward the goal around obstacles -> true when the goal was within the step.
bool MP_PotentialStep(CInstance* instance, float x, float y, float step, int32_t object, bool checkAll);
// The walk of repeated steps recorded into the path (made straight and open, precision 0, points
// at speed 100); the instance ends where it started -> true when the walk reached the goal.
bool MP_LinearPath(CInstance* instance, int32_t path, float x, float y, float step, int32_t object,
                   bool checkAll);
// As MP_LinearPath with potential steps, failing when the path grows longer than factor times the
// straight distance or stops growing for more than 100 attempts; a factor below 1 fails at once.
bool MP_PotentialPath(CInstance* instance, int32_t path, float x, float y, float step, float factor,
                      int32_t object, bool checkAll);

// Whether a path has the index (the path forms' built-ins check it first).
bool MP_PathExists(int32_t path);
