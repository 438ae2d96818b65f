// The motion-planning built-ins: mp_linear_step, mp_linear_step_object, mp_linear_path,
// mp_linear_path_object, mp_potential_settings, mp_potential_step, mp_potential_step_object,
// mp_potential_path and mp_potential_path_object (motion_planning.h holds the planners). Each acts on
// the calling instance and answers 1 or 0; the forms without _object test against all instances
// with their own check-all argument, the _object forms against their object with check-all on.
//
// LEAST(builtins): the mp_grid_* family waits for the motion grids.
#pragma once

// Registers them in the order above (the "Game.." group of the built-in registry).
void MotionPlanningFunctions_Register();
