// The FreeType library state fonts share, and the lookup of font files.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct FT_LibraryRec_;

// font_texture_page_size: the largest cache page a FreeType font starts from (1024).
extern int32_t g_FontTexturePageSize;
// font_add_enable_aa: new FreeType fonts antialias (level 3) or not (0).
extern bool g_FontAntialiasNewFonts;

// The library (null after a failed initialisation) and the spread last given to its SDF renderer.
FT_LibraryRec_* FreeType_Library();
int32_t FreeType_Spread();
// Gives the SDF renderer a spread -> false (nothing changed) when the library refuses it.
bool FreeType_SetSpread(int32_t spread);
// Makes the library once ("Error while initialising FreeType %d\n") and reads its spread
// ("Couldn't get SDF spread value from FreeType %d\n"; 8 stays).
void FreeType_Init();

// The system fonts folders (the font folders under /usr/share/fonts and $XDG_DATA_HOME/fonts, or
// those given by Font_SetSystemFontFolders), searched for the name, then the name + ".ttf". A name
// holding "/" or ".." is never looked up there.
bool Font_SystemFontExists(const char* name);
bool Font_LoadSystemFont(const char* name, std::vector<uint8_t>* bytes);
// Replaces the folders searched (tests); empty: the default folders.
void Font_SetSystemFontFolders(std::vector<const char*> folders);
