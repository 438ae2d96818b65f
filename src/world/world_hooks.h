// The world's registrations in the layers below it. Called once at start-up by the host (and by
// test fixtures); idempotent.
#pragma once

// The runtime's instance hooks (ids, target walks, with targets, collector roots) and the error
// reporter's header of the event being run.
void World_RegisterHooks();
