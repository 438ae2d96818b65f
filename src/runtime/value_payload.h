// Copying the payload of a reference-kind value, used where a value is stored into a container
// whose kind word the caller writes itself.
#pragma once

#include "runtime/value.h"

// Strings take a reference; arrays and structs copy the pointer and pass the collector's write
// barrier against the current container. Other kinds copy nothing. Neither kind nor flags change.
void RValue_CopyRefPayload(const RValue* source, RValue* destination);
