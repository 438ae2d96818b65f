// Paths of the runner host: the program, the data file's folder and the save-area prefix.
#pragma once

// The program's own path (cached).
const char* GetExecutablePath();
// The data-file path up to and including its last '/' or '\' (cached; "" without a separator).
const char* GetDataFileDirectory();
// The save-area prefix: "" while the game's project name is empty; otherwise the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), the project name and a '/', printed as "SavePrePend = %s\n"
// on the start-up console and cached. A project name that is not a single plain folder name
// (empty, "." or "..", or holding '/', '\' or control bytes) gives "" and a warning.
const char* GetSavePrePend();
// Replaces the cached prefix (a game switch hands its own over); null forgets it.
void SetSavePrePend(const char* prefix);
// Forgets the cached data-file folder (the data file changed).
void ForgetDataFileDirectory();
