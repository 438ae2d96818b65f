#include "motion/path_draw.h"

#include <cmath>

#include "draw/draw_state.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "motion/path.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"

namespace {

struct StripVertex {
    float x, y, z;
    uint32_t colour;
};

void F_DrawPath(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 4) return;
    const CPath* path = Path_Get(Arg_GetInt32(args, 0));
    if (!path) {
        ReportRuntimeError("Trying to drawn non-existing path.");
        return;
    }
    const bool absolute = Arg_GetBool(args, 3);
    Path_Draw(path, absolute ? 0.0f : Arg_GetFloat(args, 1), absolute ? 0.0f : Arg_GetFloat(args, 2),
              absolute);
}

} // namespace

void Path_Draw(const CPath* path, float x, float y, bool absolute) {
    if (!path || path->m_points.empty()) return;
    int n = static_cast<int>(std::lround(path->GetLength() / 4.0f));
    if (path->m_closed) ++n;
    if (n <= 0) return;
    float dx = 0.0f, dy = 0.0f;
    if (!absolute) {
        const PathPoint first = path->GetPosition(0.0f);
        dx = x - first.x, dy = y - first.y;
    }
    auto* v = static_cast<StripVertex*>(VertexBuilder_AllocVertices(PRIM_LINESTRIP, WhiteTexture(), 16, n));
    const float z = GetCurrentDrawDepth();
    const uint32_t colour = g_DrawState.colour;
    for (int i = 0; i < n; ++i) {
        const PathPoint p = path->GetPosition(n > 1 ? float(i) / float(n - 1) : 0.0f);
        v[i] = {p.x + dx, p.y + dy, z, colour};
    }
}

void PathDrawFunction_Register() {
    Function_Replace("draw_path", &F_DrawPath);
}
