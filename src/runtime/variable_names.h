// Variable names and ids.
#pragma once

// Whether the variable-name table exists: from then on a runtime error on the main thread is
// raised as a script exception rather than shown.
bool Variable_NameTableExists();
