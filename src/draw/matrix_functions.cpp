#include "draw/matrix_functions.h"

#include <cmath>

#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/array_values.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/value.h"

namespace {

struct MatrixStack {
    Matrix44 entries[kMatrixStackEntries];
    int32_t top = 0;
};
MatrixStack g_MatrixStack;

#define MATRIX_BUILTIN(name)                                                                                 \
    void name(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args)

bool IsArray(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_ARRAY && v.pArray;
}
bool IsMatrixArray(const RValue& v) {
    return IsArray(v) && v.pArray->length == 16;
}

// The first 16 elements (fewer when the array is shorter: the rest count as 0) as floats.
Matrix44 ReadMatrix(const RValue& v) {
    Matrix44 m{};
    const int32_t n = v.pArray->length < 16 ? v.pArray->length : 16;
    for (int32_t i = 0; i < n; ++i) m.m[i] = static_cast<float>(RValue_ToReal(&v.pArray->items[i]));
    return m;
}

void WriteNumbers(RValue* array, const float* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i) RValue_AssignReal(&array->pArray->items[i], values[i]);
}

// A matrix result: into the given 16-element array (the built-in then returns nothing), or a new one.
// resultArg null: none given.
void SetMatrixResult(RValue& result, const Matrix44& m, RValue* resultArg) {
    if (resultArg) {
        WriteNumbers(resultArg, m.m, 16);
        return;
    }
    double values[16];
    for (int i = 0; i < 16; ++i) values[i] = m.m[i];
    CreateRealArrayFrom(&result, values, 16);
}

// The optional result array at index `at` -> false (reported) when it is given and is not a
// 16-element array; *out null when it is not given.
bool ResultArg(RValue* args, int32_t argc, int32_t at, const char* name, RValue** out) {
    *out = nullptr;
    if (argc <= at) return true;
    if (!IsMatrixArray(args[at])) {
        ReportRuntimeError("%s::Illegal result matrix, expecting an array with 16 elements", name);
        return false;
    }
    *out = &args[at];
    return true;
}

bool CountIs(int32_t argc, int32_t a, int32_t b, const char* name) {
    if (argc == a || argc == b) return true;
    ReportRuntimeError("%s::Illegal argument count expected %d or %d got %d", name, a, b, argc);
    return false;
}

// ---- Builders ----------------------------------------------------------------------------------------

MATRIX_BUILTIN(F_MatrixBuildIdentity) {
    Matrix44 m;
    Matrix_Identity(&m);
    SetMatrixResult(result, m, nullptr);
}

MATRIX_BUILTIN(F_MatrixBuild) {
    constexpr const char* kName = "matrix_build";
    if (!CountIs(argc, 9, 10, kName)) return;
    float f[9];
    for (int i = 0; i < 9; ++i) f[i] = Arg_GetFloat(args, i);
    RValue* out;
    if (!ResultArg(args, argc, 9, kName, &out)) return;
    constexpr float kRadians = 0.017453292f;
    const float a = -f[3] * kRadians, b = -f[4] * kRadians, c = -f[5] * kRadians;
    const float sa = sinf(a), ca = cosf(a), sb = sinf(b), cb = cosf(b), sc = sinf(c), cc = cosf(c);
    const float sx = f[6], sy = f[7], sz = f[8];
    const Matrix44 m = {{
        (cc * cb - sa * sc * sb) * sx,
        (sc * cb + sa * cc * sb) * sy,
        -sb * ca * sz,
        0,
        -sc * ca * sx,
        cc * ca * sy,
        sa * sz,
        0,
        (sa * sc * cb + cc * sb) * sx,
        (sc * sb - sa * cc * cb) * sy,
        cb * ca * sz,
        0,
        f[0],
        f[1],
        f[2],
        1,
    }};
    SetMatrixResult(result, m, out);
}

MATRIX_BUILTIN(F_MatrixBuildLookAt) {
    constexpr const char* kName = "matrix_build_lookat";
    if (!CountIs(argc, 9, 10, kName)) return;
    float f[9];
    for (int i = 0; i < 9; ++i) f[i] = Arg_GetFloat(args, i);
    RValue* out;
    if (!ResultArg(args, argc, 9, kName, &out)) return;
    Matrix44 m;
    Matrix_BuildLookAt(&m, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    SetMatrixResult(result, m, out);
}

// The four arguments of a projection builder -> false when the count or result array is wrong.
bool ProjectionArgs(RValue* args, int32_t argc, const char* name, float f[4], RValue** out) {
    if (!CountIs(argc, 4, 5, name)) return false;
    for (int i = 0; i < 4; ++i) f[i] = Arg_GetFloat(args, i);
    return ResultArg(args, argc, 4, name, out);
}

MATRIX_BUILTIN(F_MatrixBuildProjectionOrtho) {
    float f[4];
    RValue* out;
    if (!ProjectionArgs(args, argc, "matrix_build_projection_ortho", f, &out)) return;
    Matrix44 m;
    Matrix_BuildOrtho(&m, f[0], f[1], f[2], f[3]);
    SetMatrixResult(result, m, out);
}

MATRIX_BUILTIN(F_MatrixBuildProjectionPerspective) {
    float f[4];
    RValue* out;
    if (!ProjectionArgs(args, argc, "matrix_build_projection_perspective", f, &out)) return;
    if (f[0] == 0.0f || f[1] == 0.0f) {
        ReportRuntimeError("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix44 m;
    Matrix_BuildPerspective(&m, f[0], f[1], f[2], f[3]);
    SetMatrixResult(result, m, out);
}

MATRIX_BUILTIN(F_MatrixBuildProjectionPerspectiveFov) {
    float f[4];
    RValue* out;
    if (!ProjectionArgs(args, argc, "matrix_build_projection_perspective_fov", f, &out)) return;
    if (f[0] == 0.0f || f[1] == 0.0f) {
        ReportRuntimeError("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix44 m;
    Matrix_BuildPerspectiveFov(&m, f[0] * 0.017453292f, f[1], f[2], f[3]);
    SetMatrixResult(result, m, out);
}

// ---- The renderer's matrices ----------------------------------------------------------------------

MATRIX_BUILTIN(F_MatrixGet) {
    constexpr const char* kName = "matrix_get";
    if (!CountIs(argc, 1, 2, kName)) return;
    const int32_t type = Arg_GetInt32(args, 0);
    if (type < MATRIX_VIEW || type > MATRIX_WORLD) {
        ReportRuntimeError("Illegal matrix type");
        return;
    }
    RValue* out;
    if (!ResultArg(args, argc, 1, kName, &out)) return;
    Matrix44 m;
    GR_GetMatrix(type, &m);
    SetMatrixResult(result, m, out);
}

void Matrix_SetFromArray(int32_t type, const Matrix44& m) {
    switch (type) {
    case MATRIX_VIEW: {
        // The renderer's projection carries the cameras' y-flip; the view area is read without it.
        Matrix44 projection, flip, unflipped;
        GR_GetMatrix(MATRIX_PROJECTION, &projection);
        Matrix_Identity(&flip);
        flip.m[5] = -1.0f;
        Matrix_Multiply(&unflipped, projection, flip);
        GR_SetMatrix(MATRIX_VIEW, m);
        GR_ViewFromMatrices(m, unflipped, nullptr, nullptr);
        break;
    }
    case MATRIX_PROJECTION: {
        Matrix44 view;
        GR_GetMatrix(MATRIX_VIEW, &view);
        GR_SetMatrix(MATRIX_PROJECTION, m);
        GR_ViewFromMatrices(view, m, nullptr, nullptr);
        break;
    }
    default:
        GR_SetMatrix(MATRIX_WORLD, m);
        break;
    }
}

MATRIX_BUILTIN(F_MatrixSet) {
    if (argc < 2) return;
    const int32_t type = Arg_GetInt32(args, 0);
    if (type < MATRIX_VIEW || type > MATRIX_WORLD) {
        ReportRuntimeError("Illegal matrix type");
        return;
    }
    if (!IsArray(args[1])) {
        ReportRuntimeError("Illegal argument type, expecting matrix");
        return;
    }
    if (args[1].pArray->length != 16) {
        ReportRuntimeError("Illegal matrix");
        return;
    }
    Matrix_SetFromArray(type, ReadMatrix(args[1]));
}

// ---- Arithmetic -------------------------------------------------------------------------------------

MATRIX_BUILTIN(F_MatrixMultiply) {
    if (argc != 2 && argc != 3) {
        ReportRuntimeError("Illegal argument count expected 2 or 3 got %d", argc);
        return;
    }
    if (!IsArray(args[0]) || !IsArray(args[1])) {
        ReportRuntimeError("Illegal argument type expected array");
        return;
    }
    if (args[0].pArray->length != 16 || args[1].pArray->length != 16) {
        ReportRuntimeError("Illegal matrix expected array with 16 elements");
        return;
    }
    RValue* out;
    if (!ResultArg(args, argc, 2, "matrix_multiply", &out)) return;
    Matrix44 m;
    Matrix_Multiply(&m, ReadMatrix(args[0]), ReadMatrix(args[1]));
    SetMatrixResult(result, m, out);
}

MATRIX_BUILTIN(F_MatrixInverse) {
    if (argc != 1 && argc != 2) {
        ReportRuntimeError("matrix_inverse: Illegal argument count expected 1 got %d", argc);
        return;
    }
    if (!IsArray(args[0])) {
        ReportRuntimeError("matrix_inverse: Illegal argument type expected array");
        return;
    }
    if (args[0].pArray->length != 16) {
        ReportRuntimeError("matrix_inverse: Illegal matrix expected array with 16 elements");
        return;
    }
    RValue* out;
    if (!ResultArg(args, argc, 1, "matrix_inverse", &out)) return;
    Matrix44 m = ReadMatrix(args[0]);
    if (!Matrix_Inverse(&m)) return; // singular: undefined, a given array untouched
    SetMatrixResult(result, m, out);
}

MATRIX_BUILTIN(F_MatrixTransformVertex) {
    if (argc < 4) return;
    if (!IsArray(args[0])) {
        ReportRuntimeError("Illegal argument type");
        return;
    }
    // A shorter array is read as far as it goes, the missing elements 0.
    const Matrix44 m = ReadMatrix(args[0]);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float* e = m.m;
    if (argc == 4) {
        CreateRealArray(&result, 3, double(x * e[0] + y * e[4] + z * e[8] + e[12]),
                        double(x * e[1] + y * e[5] + z * e[9] + e[13]),
                        double(x * e[2] + y * e[6] + z * e[10] + e[14]));
        return;
    }
    if (argc > 6) return;
    const float w = (args[4].kind & KIND_MASK) == VALUE_UNDEFINED ? 1.0f : Arg_GetFloat(args, 4);
    const float v[4] = {
        x * e[0] + y * e[4] + z * e[8] + w * e[12], x * e[1] + y * e[5] + z * e[9] + w * e[13],
        x * e[2] + y * e[6] + z * e[10] + w * e[14], x * e[3] + y * e[7] + z * e[11] + w * e[15]};
    if (argc == 6 && IsArray(args[5])) {
        if (args[5].pArray->length != 4) {
            ReportRuntimeError(
                "matrix_transform_vertex::Illegal result matrix, expecting an array with 4 elements");
            return;
        }
        WriteNumbers(&args[5], v, 4);
        return;
    }
    CreateRealArray(&result, 4, double(v[0]), double(v[1]), double(v[2]), double(v[3]));
}

// ---- The stack --------------------------------------------------------------------------------------

MATRIX_BUILTIN(F_MatrixStackPush) {
    MatrixStack& s = g_MatrixStack;
    if (s.top >= kMatrixStackEntries - 1) {
        ReportRuntimeError("matrix_stack_push() - stack is full");
        return;
    }
    if (argc < 1) {
        s.entries[s.top + 1] = s.entries[s.top];
        ++s.top;
        return;
    }
    if (!IsArray(args[0])) {
        ReportRuntimeError("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (args[0].pArray->length != 16) {
        ReportRuntimeError("matrix_stack_push() - matrix not valid");
        return;
    }
    // m x below: a point goes through the pushed matrix first.
    Matrix_Multiply(&s.entries[s.top + 1], ReadMatrix(args[0]), s.entries[s.top]);
    ++s.top;
}

MATRIX_BUILTIN(F_MatrixStackPop) {
    MatrixStack& s = g_MatrixStack;
    if (--s.top < 0) MatrixStack_Clear();
}

MATRIX_BUILTIN(F_MatrixStackSet) {
    if (argc != 1 || !IsArray(args[0])) {
        ReportRuntimeError("matrix_stack_set() - expects matrix");
        return;
    }
    if (args[0].pArray->length != 16) {
        ReportRuntimeError("matrix_stack_set() - Illegal matrix");
        return;
    }
    g_MatrixStack.entries[g_MatrixStack.top] = ReadMatrix(args[0]);
}

MATRIX_BUILTIN(F_MatrixStackClear) {
    MatrixStack_Clear();
}

MATRIX_BUILTIN(F_MatrixStackTop) {
    SetMatrixResult(result, MatrixStack_Top(), nullptr);
}

MATRIX_BUILTIN(F_MatrixStackIsEmpty) {
    RValue_AssignReal(&result, g_MatrixStack.top == 0 ? 1 : 0);
}

#undef MATRIX_BUILTIN

} // namespace

void MatrixStack_Clear() {
    g_MatrixStack.top = 0;
    Matrix_Identity(&g_MatrixStack.entries[0]);
}

int32_t MatrixStack_TopIndex() {
    return g_MatrixStack.top;
}

const Matrix44& MatrixStack_Top() {
    return g_MatrixStack.entries[g_MatrixStack.top];
}

void MatrixFunctions_Register() {
    Function_Add("matrix_build_identity", &F_MatrixBuildIdentity, 0, true);
    Function_Add("matrix_build", &F_MatrixBuild, -1, true);
    Function_Add("matrix_build_lookat", &F_MatrixBuildLookAt, -1, true);
    Function_Add("matrix_build_projection_ortho", &F_MatrixBuildProjectionOrtho, -1, true);
    Function_Add("matrix_build_projection_perspective", &F_MatrixBuildProjectionPerspective, -1, true);
    Function_Add("matrix_build_projection_perspective_fov", &F_MatrixBuildProjectionPerspectiveFov, -1, true);
    Function_Add("matrix_get", &F_MatrixGet, -1, true);
    Function_Add("matrix_set", &F_MatrixSet, 2, true);
    Function_Add("matrix_multiply", &F_MatrixMultiply, -1, true);
    Function_Add("matrix_inverse", &F_MatrixInverse, -1, true);
    Function_Add("matrix_transform_vertex", &F_MatrixTransformVertex, 4, true);
    Function_Add("matrix_stack_push", &F_MatrixStackPush, 0, true);
    Function_Add("matrix_stack_pop", &F_MatrixStackPop, 0, true);
    Function_Add("matrix_stack_set", &F_MatrixStackSet, 1, true);
    Function_Add("matrix_stack_clear", &F_MatrixStackClear, 0, true);
    Function_Add("matrix_stack_top", &F_MatrixStackTop, 0, true);
    Function_Add("matrix_stack_is_empty", &F_MatrixStackIsEmpty, 0, true);
}
