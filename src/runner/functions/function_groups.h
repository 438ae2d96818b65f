// InitTXLFunctions: fills the built-in registry group by group, once, when the header pass meets
// the GEN8 chunk. Ids follow the registration order, so the group order below is fixed.
#pragma once

// A group's registration function: calls Function_Add once per built-in.
using FunctionRegistration = void (*)();

// Registers the camera and view built-ins first when the registry is empty (the runner's
// initialisation has done so before the header pass); does nothing while the registry holds any
// record besides those.
void InitTXLFunctions();
