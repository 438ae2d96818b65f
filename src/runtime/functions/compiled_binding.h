// The compiled code of the game and its binding to the loaded data file.
#pragma once

#include "runtime/compiled_code.h"

// The compiled code the next RunnerLoadGame takes: the program's own table, or a test's. The
// descriptor and everything it points to must outlive the game. Null: no compiled code.
void Runner_SetCompiledCode(const CompiledCodeDescriptor* descriptor);
// Fills a descriptor from the compiled code set above (all zero without).
void Runner_InitDescriptor(CompiledCodeDescriptor* descriptor);
// The descriptor of the game being loaded (made by RunnerLoadGame), or null.
const CompiledCodeDescriptor* Runner_Descriptor();
void Runner_SetDescriptor(const CompiledCodeDescriptor* descriptor);

// Binds the descriptor's name slots to the loaded game (end of the chunk dispatch): variable
// slots by name, function slots and row slots to function ids; prints the "BRC lookup took" line.
void Runner_BindCompiledCode();
