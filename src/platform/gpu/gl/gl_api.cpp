#include "platform/gpu/gl/gl_api.h"

namespace gpu::gl {

#define SKARROW_GL_DEFINE(type, name) type name = nullptr;
SKARROW_GL_REQUIRED(SKARROW_GL_DEFINE)
SKARROW_GL_OPTIONAL(SKARROW_GL_DEFINE)
#undef SKARROW_GL_DEFINE

bool Api_Load(GetProcFunction getProc, std::string* missing) {
    bool ok = true;
#define SKARROW_GL_LOAD(type, name)                                                                          \
    name = reinterpret_cast<type>(getProc(#name));                                                           \
    if (!name && ok) {                                                                                       \
        ok = false;                                                                                          \
        if (missing) *missing = #name;                                                                       \
    }
    SKARROW_GL_REQUIRED(SKARROW_GL_LOAD)
#undef SKARROW_GL_LOAD
#define SKARROW_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(getProc(#name));
    SKARROW_GL_OPTIONAL(SKARROW_GL_LOAD_OPTIONAL)
#undef SKARROW_GL_LOAD_OPTIONAL
    return ok;
}

} // namespace gpu::gl
