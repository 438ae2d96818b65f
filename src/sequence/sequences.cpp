#include "sequence/sequences.h"

int Sequences_Prepare() { return 1; }
