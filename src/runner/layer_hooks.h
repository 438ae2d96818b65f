// Fills the layer code's hooks with the services of the subsystems above it (start-up, before the
// built-ins are registered).
#pragma once

void Runner_RegisterLayerHooks();
