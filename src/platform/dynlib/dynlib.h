// Native libraries: the stand-in for LoadLibraryExW, GetProcAddress and FreeLibrary, on dlopen.
//
// Libraries open with every symbol bound at once (RTLD_NOW), so a library whose dependencies are
// missing fails to open rather than at its first call, as a Windows DLL does; their symbols stay
// local to them (RTLD_LOCAL). A path without '/' is searched by the system loader, which never
// looks in the current directory.
#pragma once

namespace platform {

using LibraryHandle = void*;

// Opens a library -> its handle, or null. An empty path is refused: the system loader would
// answer it with the program itself.
LibraryHandle Library_Open(const char* path);
// An exported symbol, or null.
void* Library_Symbol(LibraryHandle library, const char* name);
// Drops one reference to the library; the system unloads it with the last.
void Library_Close(LibraryHandle library);

// Why the calling thread's last Library_Open failed: errno as the open left it, and the loader's
// text (dlerror), "" when there is none.
int Library_LastErrorCode();
const char* Library_LastErrorText();

} // namespace platform
