// Every layer's registrations in the layers below it, in layer order, then the host's own: the
// extension tables the call layer reaches, what the host hands to the error reporter and the
// uncaught-exception ending, and the built-in variables it answers (its folders and frame clocks).
// Runner_Main and Runner_Init call it first; tests and benchmarks that run the host call it
// themselves. Idempotent.
#pragma once

void Runner_RegisterHooks();
