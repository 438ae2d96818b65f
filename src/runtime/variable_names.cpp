#include "runtime/variable_names.h"

// Until the name tables are built, names need no table: errors on the main thread always raise.
bool Variable_NameTableExists() { return true; }
