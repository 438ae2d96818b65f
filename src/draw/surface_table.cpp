// The surface table: ids, entries, formats, creation, resizing and freeing.
#include "draw/surface_table.h"

#include "draw/surface_stack.h"
#include "gfx/display.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "runtime/error_report.h"

bool g_SurfaceDepthEnabled = true;

namespace {

constexpr int kChains = 128;

struct Node {
    int32_t id;
    SurfaceEntry* entry;
    Node* next;
};

struct Table {
    Node* chains[kChains] = {};
    int32_t nextId = 0; // only moves forward
    int32_t count = 0;
    int32_t appSurface = kNoApplicationSurface;
    int32_t appWidth = -1, appHeight = -1;
};
Table g_Table;

Node*& Chain(int32_t id) {
    return g_Table.chains[static_cast<uint32_t>(id) & (kChains - 1)];
}

Node* FindNode(int32_t id) {
    for (Node* n = Chain(id); n; n = n->next) {
        if (n->id == id) return n;
    }
    return nullptr;
}

void Add(SurfaceEntry* entry) {
    Node** at = &Chain(entry->id);
    while (*at) at = &(*at)->next;
    *at = new Node{entry->id, entry, nullptr};
    ++g_Table.count;
}

void Remove(int32_t id) {
    for (Node** at = &Chain(id); *at; at = &(*at)->next) {
        if ((*at)->id != id) continue;
        Node* node = *at;
        *at = node->next;
        delete node->entry;
        delete node;
        --g_Table.count;
        return;
    }
}

// A creation failed: the entry goes, and the application surface's stored size becomes 1 x 1.
int32_t Abandon(int32_t id) {
    if (id == g_Table.appSurface) g_Table.appWidth = g_Table.appHeight = 1;
    Remove(id);
    return -1;
}

// Steps 2 to 4 of a creation on an entry in the table.
int32_t MakeTextures(SurfaceEntry* entry, int32_t width, int32_t height, int32_t format) {
    const int32_t id = entry->id;
    // A size the device cannot make fails here like any failed creation, before anything is
    // allocated for it.
    if (GR_D3D_Device && (width > GR_MaxTextureSize() || height > GR_MaxTextureSize())) return Abandon(id);
    const int32_t colour = TexturePage_CreateEmpty(width, height, true, false, format);
    if (colour < 0) return Abandon(id);
    int32_t depth = -1;
    if (g_SurfaceDepthEnabled) {
        depth = TexturePage_CreateEmpty(width, height, false, true, TEXFMT_DEPTH);
        if (depth < 0) {
            TexturePage_Unload(colour);
            return Abandon(id);
        }
    }
    entry->colourTexture = colour;
    entry->depthTexture = depth;
    entry->width = width;
    entry->height = height;
    if (id == g_Table.appSurface) {
        g_Table.appWidth = width;
        g_Table.appHeight = height;
    }
    return id;
}

} // namespace

bool GR_Surface_IsValidFormat(int32_t format) {
    switch (format) {
    case TEXFMT_RGBA8:
    case TEXFMT_R16F:
    case TEXFMT_R32F:
    case TEXFMT_RGBA4:
    case TEXFMT_R8:
    case TEXFMT_RG8:
    case TEXFMT_RGBA16F:
    case TEXFMT_RGBA32F:
        return true;
    default:
        return false;
    }
}

const char* GR_Surface_FormatName(int32_t format) {
    switch (format) {
    case TEXFMT_RGBA8:
        return "surface_rgba8unorm";
    case TEXFMT_R16F:
        return "surface_r16float";
    case TEXFMT_R32F:
        return "surface_r32float";
    case TEXFMT_RGBA4:
        return "surface_rgba4unorm";
    case TEXFMT_R8:
        return "surface_r8unorm";
    case TEXFMT_RG8:
        return "surface_rg8unorm";
    case TEXFMT_RGBA16F:
        return "surface_rgba16float";
    case TEXFMT_RGBA32F:
        return "surface_rgba32float";
    default:
        return "surface_unknown";
    }
}

int32_t GR_Surface_GetApplicationSurface() {
    return g_Table.appSurface;
}

void GR_Surface_SetApplicationSurface(int32_t id) {
    g_Table.appSurface = id;
}

int32_t GR_Surface_CreateApplicationSurface(int32_t width, int32_t height) {
    while (FindNode(g_Table.nextId)) ++g_Table.nextId;
    const int32_t id = g_Table.nextId++;
    SurfaceEntry* entry = new SurfaceEntry{id, -1, -1, 0, 0};
    Add(entry);
    g_Table.appSurface = id;
    if (MakeTextures(entry, width, height, TEXFMT_RGBA8) < 0) {
        g_Table.appSurface = kNoApplicationSurface;
        return -1;
    }
    return id;
}

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format) {
    SurfaceEntry* entry;
    if (id < 0) {
        while (FindNode(g_Table.nextId)) ++g_Table.nextId;
        entry = new SurfaceEntry{g_Table.nextId++, -1, -1, 0, 0};
        Add(entry);
    } else {
        Node* node = FindNode(id);
        if (!node) return -1;
        entry = node->entry;
    }
    return MakeTextures(entry, width, height, format);
}

bool GR_Surface_Exists(int32_t id) {
    return FindNode(id) != nullptr;
}

SurfaceEntry* GR_Surface_Get(int32_t id) {
    const Node* node = FindNode(id);
    return node ? node->entry : nullptr;
}

int32_t GR_Surface_GetWidth(int32_t id) {
    if (id == g_Table.appSurface) return g_Table.appWidth;
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? e->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == g_Table.appSurface) return g_Table.appHeight;
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? e->height : -1;
}

int32_t GR_Surface_GetFormat(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    const TexturePage* page = e ? TexturePage_Find(e->colourTexture) : nullptr;
    return page && page->texture ? page->texture->format : 0;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? e->colourTexture : -1;
}

int32_t GR_Surface_GetDepthTexture(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e ? e->depthTexture : -1;
}

bool GR_Surface_HasDepth(int32_t id) {
    const SurfaceEntry* e = GR_Surface_Get(id);
    return e && e->depthTexture != -1;
}

int32_t GR_Surface_Count() {
    return g_Table.count;
}

bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    if (GR_Surface_IsInUse(id)) {
        ReportRuntimeError("Surface in use via surface_set_target(). It can not be resized until it has been "
                           "removed from the surface stack.");
        return false;
    }
    const int32_t format = GR_Surface_GetFormat(id);
    VertexBuilder_Flush();
    SurfaceEntry* entry = GR_Surface_Release(id);
    if (!entry) return false;
    entry->colourTexture = -1;
    entry->width = entry->height = 0;
    if (id == g_Table.appSurface) g_Table.appWidth = g_Table.appHeight = 1;
    return GR_Surface_Create(width, height, id, format) >= 0;
}

SurfaceEntry* GR_Surface_Release(int32_t id) {
    SurfaceEntry* entry = GR_Surface_Get(id);
    if (!entry) return nullptr;
    bool target = id >= 0 && GR_Surface_GetTargetDepth() == id;
    for (int stage = 0; stage < 4; ++stage) target |= id >= 0 && GR_Surface_GetTargetExt(stage) == id;
    if (target) SurfaceResetTarget();
    TexturePage_Unload(entry->colourTexture);
    TexturePage_Unload(entry->depthTexture);
    entry->colourTexture = entry->depthTexture = -1;
    return entry;
}

void GR_Surface_Free(int32_t id, bool force) {
    if (id == g_Table.appSurface && !force) return;
    if (!GR_Surface_Exists(id)) return;
    VertexBuilder_Flush();
    GR_Surface_Release(id);
    Remove(id);
}

void GR_Surface_FreeAll() {
    // Pops first: a saved entry would otherwise bind a freed texture when it is popped.
    SurfaceStack_Empty();
    for (Node*& chain : g_Table.chains) {
        for (Node* n = chain; n; n = n->next) GR_Surface_Release(n->id);
    }
    for (Node*& chain : g_Table.chains) {
        while (chain) {
            Node* next = chain->next;
            delete chain->entry;
            delete chain;
            chain = next;
        }
    }
    g_Table.count = 0;
    g_Table.appSurface = kNoApplicationSurface;
}
