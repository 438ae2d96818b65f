// Texture groups: the pages of a game grouped as the data file's TGIN chunk lists them, and groups
// scripts add at run time.
//
// Default groups (type 0) live in the data file and are always available; dynamic groups (type 1)
// keep one file per page beside the game and load whole when one of their pages is needed; other
// non-zero TGIN types load page by page; run-time groups (type 3) take their pages from files or
// buffers. Pages load through the texture load manager (texture_load_manager.h).
//
// The table is an array of records with an id stack: ids [0, inUse) of the stack are in use, the
// rest free; it grows by 5 records when every id is in use, the new ids in ascending order. TGIN
// groups take ids 0 to count - 1 in chunk order. Main thread only, but for the id stack, which is
// also changed under "TextureLoadMutex".
//
// TGIN chunk, offsets from the start of the data file, 0 meaning none:
//   0 u32 version (above 1 refused)   4 u32 count   8 count x u32 offset of a group entry
// Group entry: 0 name, 4 directory, 8 extension (text offsets), 12 i32 type, 16 texture list,
//   20 sprite list, 24 font list, 28 tileset list (offsets of lists: u32 count, count x u32).
// The texture list holds TXTR page numbers; once TXTR is loaded each becomes that page's table
// index, and a number that is no TXTR page becomes -1 (no page).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;
struct DataChunk;

enum TextureGroupType : int32_t {
    TEXGROUP_DEFAULT = 0, // pages in the data file
    TEXGROUP_DYNAMIC = 1, // pages in files, the whole group loaded when one page is needed
    TEXGROUP_ADDED = 3,   // added by a script, pages from files or buffers
};

struct TextureGroup {
    std::string name;      // looked up without regard to case
    std::string directory; // TGIN groups: sub-folder of the page files, may be empty
    std::string extension; // TGIN groups: file-name extension, dot included
    // Run-time groups: one resolved file name per page ("" where the page comes from a buffer) and
    // one buffer per page (null where it comes from a file).
    std::vector<std::string> files;
    std::vector<IBuffer*> buffers;
    int32_t type = TEXGROUP_DEFAULT;
    bool inUse = false;
    bool loaded = false;                           // every page has its own texture
    bool fetched = false;                          // loaded, and every page's texture is on the GPU
    bool failed = false;                           // a page of the group failed to load
    std::vector<int32_t> filePages;                // TGIN groups: the texture list as the chunk gives it
    std::vector<int32_t> textures;                 // table indices of its pages (-1: none)
    std::vector<int32_t> sprites, fonts, tilesets; // asset indices drawn from its pages
};

// The TGIN loader: builds the group table -> false (reported as a damaged data file) for a version
// above 1, or a count, offset, text or list outside the file.
bool TextureGroup_LoadChunk(const DataChunk& chunk);
// After TXTR: each group's TXTR page numbers become table indices (-1 for a number that names no
// TXTR page); then every listed page gets its group's index and, for a group whose name begins
// "__BR__", its internal flag. Both run again when TGIN comes after TXTR.
void TextureGroup_RemapPages();
void TextureGroup_BindPages();
// Forgets every group (a new data file, the image freed, shut-down).
void TextureGroup_FreeAll();

TextureGroup* TextureGroup_Get(int32_t index);
// The first group in use whose name equals the text without regard to case.
TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index = nullptr);
TextureGroup* TextureGroup_FindByFont(int32_t font);
// Records in the table (free ones included).
int32_t TextureGroup_Count();

// Recomputes loaded, fetched and failed from the group's pages.
void TextureGroup_UpdateStatus(int32_t index);
// 0 unloaded, 1 loading, 2 loaded, 3 fetched; -1 when the index names no group.
int32_t TextureGroup_GetStatus(int32_t index);

// A cleared record in use for a run-time group, its id in *id. An id whose record is still in use
// is reported ("Trying to reuse texture group ID %d which is still in use!\n") and skipped.
TextureGroup* TextureGroup_Alloc(int32_t* id);
// Deletes a run-time group: its loads are cancelled and their background work waited for, its
// pages unloaded, its id freed -> false for any other group.
bool TextureGroup_Delete(int32_t index);
