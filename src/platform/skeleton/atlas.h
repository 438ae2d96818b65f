// Texture atlases: pages (one image each) and the named regions packed on them. An atlas is read
// from the atlas text (format in README.md) or built piece by piece (a run-time attachment's private
// atlas of one page and one region).
//
// The renderer gives pages their textures through two process-wide hooks: `createPage` runs for
// each page while an atlas text is read (path = the atlas's folder + the page's name; the hook may
// set the page's renderer object and size), `disposePage` for each page when the atlas is
// destroyed, however it was made. Set them once at start-up.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skel {

class Atlas;

struct AtlasPage {
    Atlas* atlas = nullptr;
    std::string name; // the image's file name, relative to the atlas's folder
    int index = 0;
    int width = 0, height = 0; // the declared size; the texture hook may put the image's in
    bool premultipliedAlpha = false;
    void* rendererObject = nullptr; // the renderer's record of the page's texture
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int index = 0;
    int x = 0, y = 0;                          // top-left of the packed rectangle, page pixels
    int width = 0, height = 0;                 // the stored image as drawn (before the packing turned it)
    int originalWidth = 0, originalHeight = 0; // the image before its blank border was trimmed
    float offsetX = 0, offsetY = 0;            // the stored image's bottom-left corner in the original, y up
    bool rotate = false;                       // packed turned 90 degrees clockwise
    float u = 0, v = 0, u2 = 0, v2 = 0;        // the packed rectangle in texture coordinates (v down)
};

struct AtlasTextureHooks {
    void (*createPage)(AtlasPage* page, const char* path) = nullptr;
    void (*disposePage)(AtlasPage* page) = nullptr;
};
void Atlas_SetTextureHooks(const AtlasTextureHooks& hooks);
const AtlasTextureHooks& Atlas_GetTextureHooks();

class Atlas {
public:
    Atlas() = default;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;
    // Runs the dispose hook for every page.
    ~Atlas();

    // Reads an atlas text. `directory` is prefixed to page names for the create hook ("" or a
    // folder ending in its separator); `rendererObject` is set before any page is made, so the
    // hook can read it. A malformed or inconsistent text gives null and the reason in *error.
    static std::unique_ptr<Atlas> Read(const char* text, size_t length, std::string_view directory,
                                       void* rendererObject, std::string* error);

    // Building by hand (no hook runs): the region's fields are the caller's to fill.
    AtlasPage* AddPage(std::string name, int width, int height);
    AtlasRegion* AddRegion(AtlasPage* page, std::string name);

    AtlasRegion* FindRegion(std::string_view name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& Pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& Regions() const { return regions_; }
    const std::string& Directory() const { return directory_; }

    void* rendererObject = nullptr; // the renderer's (an asynchronous load while it is pending)

private:
    std::string directory_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
    std::unordered_map<std::string_view, AtlasRegion*> byName_; // keys live in the regions
};

} // namespace skel
