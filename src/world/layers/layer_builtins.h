// Registration of the layer, tile and tilemap built-ins (the "Resource.." group): 253 rows in their
// fixed order; layer_background_change shares layer_background_sprite's function.
#pragma once

void Layer_RegisterBuiltins();
