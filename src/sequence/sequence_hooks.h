// The sequence layer's registrations in the layers below it. Called once at start-up by the host
// (and by test fixtures); idempotent.
#pragma once

// The loading of a room's sequences (world/room_sequence_hooks.h); the sequence instances of layer
// elements (world/layers/layer_hooks.h); what the drawing of sequence elements reads
// (draw/sequence_element.h, filled by Sequence_RegisterDrawHooks).
void Sequence_RegisterHooks();
void Sequence_RegisterDrawHooks();
