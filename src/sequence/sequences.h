// Sequences and animation curves: what the runner host asks of them.
//
// Least form: there are no sequences yet, so preparing them always succeeds.
#pragma once

// Prepares the loaded sequences -> 1 on success.
int Sequences_Prepare();
