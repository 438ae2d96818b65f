// The built-ins of the Windows 8 and Windows Store (UWP) families, which exist only as stubs here.
#pragma once

// Registers the 54 stubs from one table (the "Brelo.." group): each sets its result to the number
// 0 and prints its family's line on the debug console, "Windows8 functionality not supported\n" or
// "Windows UWP functionality not supported\n".
void PlatformStubs_Register();
