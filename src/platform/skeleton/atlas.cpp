#include "platform/skeleton/atlas.h"

namespace skel {

namespace {

AtlasTextureHooks g_textureHooks;

// Sizes and positions are whole pixels on pages of at most this many pixels a side.
constexpr long kMaxPagePixels = 65536;

// One line of the atlas text cut into words: blank-separated, or in double quotes with \" and \\.
class LineWords {
public:
    bool Split(std::string_view line, std::string* error) {
        words_.clear();
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            std::string word;
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char q = line[i++];
                    if (q == '"') {
                        closed = true;
                        break;
                    }
                    if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) q = line[i++];
                    word.push_back(q);
                }
                if (!closed) {
                    *error = "unclosed quote";
                    return false;
                }
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.push_back(line[i++]);
            }
            words_.push_back(std::move(word));
        }
        return true;
    }
    size_t Count() const { return words_.size(); }
    const std::string& operator[](size_t i) const { return words_[i]; }

private:
    std::vector<std::string> words_;
};

// A decimal integer in [min, max].
bool ReadInt(const std::string& word, long min, long max, int* out) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && word[i] == '-') negative = true, ++i;
    if (i == word.size()) return false;
    long value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        value = value * 10 + (word[i] - '0');
        if (value > kMaxPagePixels * 2) return false;
    }
    if (negative) value = -value;
    if (value < min || value > max) return false;
    *out = static_cast<int>(value);
    return true;
}

std::string LineError(int line, const std::string& what) {
    return "atlas line " + std::to_string(line) + ": " + what;
}

} // namespace

void Atlas_SetTextureHooks(const AtlasTextureHooks& hooks) {
    g_textureHooks = hooks;
}
const AtlasTextureHooks& Atlas_GetTextureHooks() {
    return g_textureHooks;
}

Atlas::~Atlas() {
    if (g_textureHooks.disposePage) {
        for (auto& page : pages_) g_textureHooks.disposePage(page.get());
    }
}

AtlasPage* Atlas::AddPage(std::string name, int width, int height) {
    auto page = std::make_unique<AtlasPage>();
    page->atlas = this;
    page->name = std::move(name);
    page->index = static_cast<int>(pages_.size());
    page->width = width;
    page->height = height;
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

AtlasRegion* Atlas::AddRegion(AtlasPage* page, std::string name) {
    auto region = std::make_unique<AtlasRegion>();
    region->page = page;
    region->name = std::move(name);
    region->index = static_cast<int>(regions_.size());
    regions_.push_back(std::move(region));
    AtlasRegion* added = regions_.back().get();
    byName_.emplace(added->name, added);
    return added;
}

AtlasRegion* Atlas::FindRegion(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::unique_ptr<Atlas> Atlas::Read(const char* text, size_t length, std::string_view directory,
                                   void* rendererObject, std::string* error) {
    auto atlas = std::make_unique<Atlas>();
    atlas->directory_ = directory;
    atlas->rendererObject = rendererObject;
    std::string_view all(text ? text : "", text ? length : 0);
    LineWords words;
    AtlasPage* page = nullptr;
    int pageWidth = 0, pageHeight = 0; // as declared: texture coordinates are fractions of these
    int lineNumber = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string why;
        if (!words.Split(line, &why)) {
            *error = LineError(lineNumber, why);
            return nullptr;
        }
        if (words.Count() == 0 || words[0][0] == '#') continue;
        const std::string& kind = words[0];
        if (kind == "page") {
            // page NAME WIDTH HEIGHT [pma]
            int width = 0, height = 0;
            bool pma = words.Count() == 5 && words[4] == "pma";
            if ((words.Count() != 4 && !pma) || words[1].empty() ||
                !ReadInt(words[2], 1, kMaxPagePixels, &width) ||
                !ReadInt(words[3], 1, kMaxPagePixels, &height)) {
                *error = LineError(lineNumber, "expected: page NAME WIDTH HEIGHT [pma]");
                return nullptr;
            }
            page = atlas->AddPage(words[1], width, height);
            page->premultipliedAlpha = pma;
            pageWidth = width;
            pageHeight = height;
            if (g_textureHooks.createPage) {
                std::string path = atlas->directory_ + page->name;
                g_textureHooks.createPage(page, path.c_str());
            }
        } else if (kind == "region") {
            // region NAME X Y WIDTH HEIGHT [rotate] [trim LEFT TOP ORIGINAL_WIDTH ORIGINAL_HEIGHT]
            if (!page) {
                *error = LineError(lineNumber, "region before any page");
                return nullptr;
            }
            int x = 0, y = 0, w = 0, h = 0;
            if (words.Count() < 6 || words[1].empty() || !ReadInt(words[2], 0, kMaxPagePixels, &x) ||
                !ReadInt(words[3], 0, kMaxPagePixels, &y) || !ReadInt(words[4], 1, kMaxPagePixels, &w) ||
                !ReadInt(words[5], 1, kMaxPagePixels, &h)) {
                *error =
                    LineError(lineNumber, "expected: region NAME X Y WIDTH HEIGHT [rotate] [trim L T W H]");
                return nullptr;
            }
            size_t next = 6;
            bool rotate = next < words.Count() && words[next] == "rotate";
            if (rotate) ++next;
            int left = 0, top = 0, ow = w, oh = h;
            if (next < words.Count() && words[next] == "trim") {
                if (next + 5 != words.Count() || !ReadInt(words[next + 1], 0, kMaxPagePixels, &left) ||
                    !ReadInt(words[next + 2], 0, kMaxPagePixels, &top) ||
                    !ReadInt(words[next + 3], 1, kMaxPagePixels, &ow) ||
                    !ReadInt(words[next + 4], 1, kMaxPagePixels, &oh) || left + w > ow || top + h > oh) {
                    *error = LineError(lineNumber,
                                       "trim needs LEFT TOP ORIGINAL_WIDTH ORIGINAL_HEIGHT around the image");
                    return nullptr;
                }
                next += 5;
            }
            if (next != words.Count()) {
                *error = LineError(lineNumber, "unexpected \"" + words[next] + "\"");
                return nullptr;
            }
            int packedW = rotate ? h : w, packedH = rotate ? w : h;
            if (x + packedW > pageWidth || y + packedH > pageHeight) {
                *error = LineError(lineNumber, "region \"" + words[1] + "\" reaches outside its page");
                return nullptr;
            }
            if (atlas->FindRegion(words[1])) {
                *error = LineError(lineNumber, "region \"" + words[1] + "\" repeats");
                return nullptr;
            }
            AtlasRegion* region = atlas->AddRegion(page, words[1]);
            region->x = x;
            region->y = y;
            region->width = w;
            region->height = h;
            region->originalWidth = ow;
            region->originalHeight = oh;
            region->offsetX = static_cast<float>(left);
            region->offsetY = static_cast<float>(oh - top - h);
            region->rotate = rotate;
            region->u = static_cast<float>(x) / pageWidth;
            region->v = static_cast<float>(y) / pageHeight;
            region->u2 = static_cast<float>(x + packedW) / pageWidth;
            region->v2 = static_cast<float>(y + packedH) / pageHeight;
        } else {
            *error = LineError(lineNumber, "unknown record \"" + kind + "\"");
            return nullptr;
        }
    }
    return atlas;
}

} // namespace skel
