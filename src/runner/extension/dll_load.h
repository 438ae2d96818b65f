// Loading extension libraries: the name as given, then the name under each platform file-name
// pattern, with a line on the error console that says why a library failed to load.
#pragma once

#include <cstddef>

#include "platform/dynlib/dynlib.h"

// Where a library name leads: the save area's path when the file is there, else the path for
// reading when the game's files have it, else the name itself (the system's search applies) when
// it is a name the save area would take, else "" -> out.
void DLL_ResolvePath(const char* name, char* out, size_t size);
// Loads a library -> its module or null. `path` receives the path resolved from the name as
// given (also when a pattern's file was loaded). Refused in the live-wallpaper mode.
platform::LibraryHandle DLL_LoadLibrary(const char* name, char* path, size_t size);
// Runs "PreGraphicsInitialisation" of the first library of a '|'-separated list that exists,
// with the argument text (the options.ini hook).
void DLL_RunPreGraphicsInit(const char* fileList, const char* argument);

// The library opener DLL_LoadLibrary uses; tests replace it to see the paths tried (null restores
// the platform's).
using DllOpenFunction = platform::LibraryHandle (*)(const char* path);
void DLL_SetOpenFunction(DllOpenFunction open);
