#include "draw/gui_pass.h"

#include <cmath>

#include "draw/app_surface_state.h"
#include "draw/surface_table.h"
#include "draw/view_ports.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"

GuiTransformState g_GuiTransform;
bool g_InGUIPass = false;

namespace {

// The application surface's size when one is drawn this frame, else the back buffer's.
void BaseSize(float* width, float* height) {
    const int32_t app = GR_Surface_GetApplicationSurface();
    if (g_AppSurfaceState.inUse && GR_Surface_Exists(app)) {
        *width = static_cast<float>(GR_Surface_GetWidth(app));
        *height = static_cast<float>(GR_Surface_GetHeight(app));
    } else {
        *width = static_cast<float>(Display_BackBufferWidth());
        *height = static_cast<float>(Display_BackBufferHeight());
    }
}

// Whether the GUI shows anything: a GUI size or scale of 0 shows nothing.
bool Degenerate(float scaleX, float scaleY) {
    return !(std::isfinite(scaleX) && std::isfinite(scaleY)) || scaleX == 0.0f || scaleY == 0.0f;
}

float Reciprocal(float v) {
    return v != 0.0f && std::isfinite(v) ? 1.0f / v : 0.0f;
}

} // namespace

void GUI_BuildMatrices(Matrix44* view, Matrix44* inverse, float* scaleX, float* scaleY, float* offsetX,
                       float* offsetY) {
    const GuiTransformState& g = g_GuiTransform;
    float guiWidth = 0, guiHeight = 0;
    BaseSize(&guiWidth, &guiHeight);
    if (g.width >= 0) guiWidth = static_cast<float>(g.width);
    if (g.height >= 0) guiHeight = static_cast<float>(g.height);
    const float W = static_cast<float>(Display_BackBufferWidth());
    const float H = static_cast<float>(Display_BackBufferHeight());
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    AppSurface_GetDrawRect(&x1, &y1, &x2, &y2);
    const float dw = static_cast<float>(x2 - x1), dh = static_cast<float>(y2 - y1);
    float sx, sy, ox, oy;
    if (g.maximise) {
        ox = -std::floor(W * 0.5f) + (g.offsetX != kGuiOffsetNotGiven ? g.offsetX : 0.0f);
        oy = -std::floor(H * 0.5f) + (g.offsetY != kGuiOffsetNotGiven ? g.offsetY : 0.0f);
        sx = g.scaleX, sy = g.scaleY;
    } else {
        sx = guiWidth != 0.0f ? dw / guiWidth : 0.0f;
        sy = guiHeight != 0.0f ? dh / guiHeight : 0.0f;
        ox = -(dw * 0.5f), oy = -(dh * 0.5f);
    }
    Matrix_Identity(view);
    view->m[0] = sx, view->m[5] = sy;
    view->m[12] = ox, view->m[13] = oy, view->m[14] = 16000.0f;
    const float ix = Reciprocal(sx), iy = Reciprocal(sy);
    Matrix_Identity(inverse);
    inverse->m[0] = ix, inverse->m[5] = iy;
    inverse->m[12] = -(W * 0.5f + ox) * ix, inverse->m[13] = -(H * 0.5f + oy) * iy, inverse->m[14] = -1.0f;
    *scaleX = sx, *scaleY = sy, *offsetX = ox, *offsetY = oy;
}

void GUI_GetVisibleRect(int32_t rect[4]) {
    Matrix44 view, inverse;
    float sx, sy, ox, oy;
    GUI_BuildMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (Degenerate(sx, sy)) return;
    const float W = static_cast<float>(Display_BackBufferWidth());
    const float H = static_cast<float>(Display_BackBufferHeight());
    const float edges[4] = {std::floor((-W * 0.5f - ox) / sx), std::floor((-H * 0.5f - oy) / sy),
                            std::ceil((W * 0.5f - ox) / sx), std::ceil((H * 0.5f - oy) / sy)};
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(edges[i]) < 2147483647.0f)) return;
    }
    for (int i = 0; i < 4; ++i) rect[i] = static_cast<int32_t>(edges[i]);
}

void GUI_ApplyTransform() {
    GuiTransformState& g = g_GuiTransform;
    float sx, sy, ox, oy;
    GUI_BuildMatrices(&g.view, &g.inverse, &sx, &sy, &ox, &oy);
    GR_SetMatrix(MATRIX_VIEW, g.view);
    int32_t rect[4];
    GUI_GetVisibleRect(rect);
    g_ViewCullRect = {static_cast<float>(rect[0]), static_cast<float>(rect[1]), static_cast<float>(rect[2]),
                      static_cast<float>(rect[3])};
}

void GUI_RestoreMatrices() {
    const int width = Display_BackBufferWidth(), height = Display_BackBufferHeight();
    GR_D3D_SetViewPort(0, 0, width, height);
    Matrix44 projection;
    Matrix_BuildOrtho(&projection, static_cast<float>(width), -static_cast<float>(height), 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    GUI_ApplyTransform();
}

void GUI_SetSize(int32_t width, int32_t height) {
    GuiTransformState& g = g_GuiTransform;
    g.width = width, g.height = height;
    g.maximise = false;
    g.scaleX = g.scaleY = 1.0f;
    g.offsetX = g.offsetY = kGuiOffsetNotGiven;
    if (g_InGUIPass) GUI_ApplyTransform();
}

void GUI_SetMaximise(int32_t count, const float* values) {
    GuiTransformState& g = g_GuiTransform;
    g.maximise = true;
    g.width = g.height = -1;
    g.scaleX = g.scaleY = 1.0f;
    g.offsetX = g.offsetY = kGuiOffsetNotGiven;
    if (!(count == 2 && values[0] == -1.0f && values[1] == -1.0f)) {
        if (count >= 1) g.scaleX = values[0];
        if (count >= 2) g.scaleY = values[1];
        if (count >= 3) g.offsetX = values[2];
        if (count >= 4) g.offsetY = values[3];
    }
    if (g_InGUIPass) GUI_ApplyTransform();
}

namespace {

int32_t GuiExtent(int32_t size, bool horizontal) {
    const GuiTransformState& g = g_GuiTransform;
    float base = static_cast<float>(size);
    if (size < 0) {
        const int32_t app = GR_Surface_GetApplicationSurface();
        if (g.maximise || !GR_Surface_Exists(app))
            base = static_cast<float>(horizontal ? Display_BackBufferWidth() : Display_BackBufferHeight());
        else
            base = static_cast<float>(horizontal ? GR_Surface_GetWidth(app) : GR_Surface_GetHeight(app));
    }
    float scale = horizontal ? g.scaleX : g.scaleY;
    if (scale == 0.0f) scale = 1.0f;
    const float v = base / scale;
    return std::isfinite(v) && std::fabs(v) < 2147483647.0f ? static_cast<int32_t>(v) : 0;
}

} // namespace

int32_t GUI_GetWidth() {
    return GuiExtent(g_GuiTransform.width, true);
}

int32_t GUI_GetHeight() {
    return GuiExtent(g_GuiTransform.height, false);
}

void GUI_Reset() {
    g_GuiTransform = GuiTransformState{};
    g_InGUIPass = false;
}
