// The runtime's registrations in the layer below it. Called once at start-up by the host (and by
// test fixtures); idempotent.
#pragma once

// Errors of the base services become runtime errors; the memory figures count the value cells on
// the runtime's free list.
void Runtime_RegisterHooks();
