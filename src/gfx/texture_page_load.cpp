// Loading texture pages on demand, lending placeholders meanwhile, and what scripts ask of pages.
#include <mutex>

#include "base/console.h"
#include "gfx/embedded_images.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"

namespace {

bool Ready(const TexturePage* page) {
    return page->texture && !page->borrowed;
}

// The page of the placeholder sprite's first frame: its entry's page, else its first texture page;
// -1 without a placeholder.
int32_t PlaceholderPage(int32_t sprite) {
    const CSprite* s = Sprite_Get(sprite);
    if (!s) return -1;
    if (!s->frames.empty()) return s->frames[0] ? s->frames[0]->page : -1;
    return s->textureIds.empty() ? -1 : s->textureIds[0];
}

// Lends the lender's own texture to the page -> false when the lender cannot be had.
bool Lend(TexturePage* page, int32_t lenderIndex, bool allowPending) {
    if (lenderIndex < 0 || !TexturePage_EnsureLoaded(lenderIndex, allowPending, true, false, false))
        return false;
    const TexturePage* lender = TexturePage_Find(lenderIndex);
    if (!lender || lender == page || !Ready(lender)) return false;
    page->texture = lender->texture;
    page->borrowed = 1;
    return true;
}

// The page a texture value names for a size ratio -> null for none.
TexturePage* RatioPage(intptr_t value) {
    const TextureValue v = Texture_Resolve(value);
    if (v.kind != TextureValueKind::Page && v.kind != TextureValueKind::Entry) return nullptr;
    if (!TexturePage_Find(v.page)) return nullptr;
    return TexturePage_Get(v.page, true, false, false, true);
}

} // namespace

bool TexturePage_EnsureLoaded(int32_t index, bool allowPending, bool force, bool synchronous,
                              bool wholeGroup) {
    TexturePage* page = TexturePage_Find(index);
    if (!page) return false;
    TextureLoadManager& manager = TheTextureLoadManager();
    if (!force && !page->internal && !manager.autoload) return allowPending || Ready(page);
    const bool async = manager.async && !synchronous;

    const TextureGroup* group = wholeGroup ? TextureGroup_Get(page->group) : nullptr;
    if (group && group->type == TEXGROUP_DYNAMIC) {
        if (group->loaded) return true;
        GroupRequest* pending;
        {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            pending = manager.FindGroupRequest(page->group, true);
        }
        if (!pending) {
            GroupRequest* request = manager.NewGroupRequest(page->group, true);
            manager.ProcessGroupRequest(request, async);
            if (!async) delete request;
        }
        page = TexturePage_Find(index);
        return allowPending || (page && Ready(page));
    }
    if (!Ready(page)) {
        TextureRequest* pending;
        {
            std::lock_guard<Mutex> guard(TextureLoadMutex());
            pending = manager.FindRequestForPage(index, true);
        }
        if (!pending) {
            TextureRequest* request = manager.NewTextureRequest(index, true);
            manager.ProcessTextureRequest(request, async);
            if (!async) manager.DeleteTextureRequest(request);
        }
        page = TexturePage_Find(index);
        return allowPending || (page && Ready(page));
    }
    return true;
}

TexturePage* TexturePage_Get(int32_t index, bool allowPending, bool force, bool synchronous,
                             bool wholeGroup) {
    if (!TexturePage_Find(index)) return nullptr;
    if (TexturePage_EnsureLoaded(index, allowPending, force, synchronous, wholeGroup))
        return TexturePage_Find(index);
    TexturePage* page = TexturePage_Find(index);
    if (!page) return nullptr;
    if (Ready(page)) {
        g_pDebugConsole->Output("State error for texture %d\n", index);
        return page;
    }
    if (Lend(page, PlaceholderPage(TheTextureLoadManager().placeholderSprite), true)) return page;
    const EmbeddedImage* fallback = EmbeddedImage_Fallback();
    if (fallback && fallback->entry && Lend(page, fallback->entry->page, false)) return page;
    return nullptr;
}

GRTexture* TexturePage_GetTexture(int32_t index) {
    const TexturePage* page = TexturePage_Get(index, false, false, false, true);
    return page && !page->borrowed ? page->texture : nullptr;
}

float Texture_GetWidth(intptr_t texture) {
    const TexturePage* page = RatioPage(texture);
    return page ? float(page->width) * page->texelWidth : 1.0f;
}

float Texture_GetHeight(intptr_t texture) {
    const TexturePage* page = RatioPage(texture);
    return page ? float(page->height) * page->texelHeight : 1.0f;
}

void Texture_Preload(int32_t index) {
    // A queued load counts: the forced get below loads the page also while autoload is off.
    if (!TexturePage_EnsureLoaded(index, true, false, false, true)) return;
    const TexturePage* page = TexturePage_Get(index, false, true, false, true);
    if (page && Ready(page)) GR_Texture_Preload(page->texture);
}

void Texture_SetPriority(int32_t index, float priority) {
    const TexturePage* page = TexturePage_Get(index);
    if (page && Ready(page)) GR_Texture_SetPriority(page->texture, priority);
}

bool Texture_IsFormatSupported(int32_t format) {
    return GR_Texture_IsFormatSupported(format);
}

void Texture_FlushAll(bool all) {
    for (GRTexture* t = GR_Texture_First(); t; t = t->next) {
        if (all || !(t->flags & kTexSystem)) GR_Texture_Flush(t);
    }
}
