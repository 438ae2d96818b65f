// Game options that the runner host reads.
#pragma once

// Every error the error report shows ends the game (the options chunk's flag bit 21).
extern bool g_OptionAbortOnAllErrors;
