// The services the byte-code machine asks of the layers above the runtime (instances, object
// names, the window messages, the host's flags, the rollback layer's read-only periods, the targets
// of with blocks, the profiler's sections), registered by Runner_RegisterHooks.
#pragma once

void Runner_RegisterVMServices();
