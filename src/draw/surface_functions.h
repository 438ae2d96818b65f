// The surface built-ins of the graphics table (graphics_functions.cpp names them in their rows):
// creating, resizing, freeing and querying surfaces, the render-target stack, pixel reads, PNG
// saves to the save area or a buffer, and unblended copies between surfaces.
//
// Surface arguments are surface references or numbers taken as ids; surface results are surface
// references, the target queries plain numbers.
#pragma once

#include "runtime/function_types.h"

#define SURFACE_BUILTIN(name)                                                                                \
    void name(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args)

SURFACE_BUILTIN(F_SurfaceCreate);
SURFACE_BUILTIN(F_SurfaceCreateExt);
SURFACE_BUILTIN(F_SurfaceFormatIsSupported);
SURFACE_BUILTIN(F_SurfaceGetFormat);
SURFACE_BUILTIN(F_SurfaceResize);
SURFACE_BUILTIN(F_SurfaceFree);
SURFACE_BUILTIN(F_SurfaceExists);
SURFACE_BUILTIN(F_SurfaceGetWidth);
SURFACE_BUILTIN(F_SurfaceGetHeight);
SURFACE_BUILTIN(F_SurfaceGetTexture);
SURFACE_BUILTIN(F_SurfaceGetTextureDepth);
SURFACE_BUILTIN(F_SurfaceGetTarget);
SURFACE_BUILTIN(F_SurfaceGetTargetDepth);
SURFACE_BUILTIN(F_SurfaceSetTarget);
SURFACE_BUILTIN(F_SurfaceGetTargetExt);
SURFACE_BUILTIN(F_SurfaceSetTargetExt);
SURFACE_BUILTIN(F_SurfaceResetTarget);
SURFACE_BUILTIN(F_SurfaceDepthDisable);
SURFACE_BUILTIN(F_SurfaceGetDepthDisable);
SURFACE_BUILTIN(F_SurfaceHasDepth);
SURFACE_BUILTIN(F_SurfaceSave);
SURFACE_BUILTIN(F_SurfaceSavePart);
SURFACE_BUILTIN(F_SurfaceGetPixel);
SURFACE_BUILTIN(F_SurfaceGetPixelExt);
SURFACE_BUILTIN(F_SurfaceCopy);
SURFACE_BUILTIN(F_SurfaceCopyPart);

#undef SURFACE_BUILTIN
