// Shader assets in a written game: GLSL pairs for the writer's SHDR chunk, and a fixture that loads
// such a game on a display (null, or offscreen OpenGL where it starts) with every built-in
// registered, then calls built-ins by name and reads uniforms from the programs' CPU copies.
#pragma once

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datafile/datafile_writer.h"
#include "draw/light_table.h"
#include "draw/shader_functions.h"
#include "draw/shader_select.h"
#include "draw/shader_table.h"
#include "draw_fixture.h"
#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "runner/loader_fixture.h"
#include "runtime/calls.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"
#include "runtime/string_record.h"

namespace draw_test {

// A vertex stage that takes the five matrices and passes on the texture coordinates.
inline constexpr char kTexturedVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TextureCoord;
layout(std140) uniform VertexData { mat4 tx_Matrices[5]; };
out vec2 v_uv;
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }
)";

// The pixel is the uniform colour times the base texture.
inline constexpr char kTintPixel[] = R"(#version 330 core
layout(std140) uniform PixelData { vec4 u_tint; };
uniform sampler2D tx_BaseTexture;
in vec2 v_uv;
out vec4 o;
void main() { o = u_tint * texture(tx_BaseTexture, v_uv); }
)";

// Every uniform the runner feeds a committed shader, and a few of the script's own.
inline constexpr char kBuiltinsVertex[] = R"(#version 330 core
layout(location = 0) in vec3 in_Position;
layout(std140) uniform VertexData {
    mat4 tx_Matrices[5];
    vec4 tx_Lights_Direction[8];
    vec4 tx_Lights_PosRange[8];
    vec4 tx_Lights_Colour[8];
    vec4 tx_AmbientColour;
    int tx_LightingEnabled;
    int tx_VS_FogEnabled;
    float tx_FogStart;
    float tx_RcpFogRange;
};
void main() { gl_Position = tx_Matrices[4] * vec4(in_Position, 1.0) + tx_Lights_Direction[0] * 0.0; }
)";
inline constexpr char kBuiltinsPixel[] = R"(#version 330 core
layout(std140) uniform PixelData {
    int tx_PS_FogEnabled;
    int tx_AlphaTestEnabled;
    float tx_AlphaRefValue;
    vec4 tx_FogColour;
    vec4 u_values;
    ivec4 u_ints;
    vec2 u_pairs[3];
    mat4 u_matrix[2];
};
out vec4 o;
void main() { o = tx_FogColour + u_values + vec4(u_ints) + u_pairs[0].xyxy + u_matrix[0][0]; }
)";

// A game with only shaders (and one script, so the code table is not empty).
class ShaderGameTest : public DrawTest {
protected:
    void StartGame(const char* backend, const datafile::DataFileWriter& game) {
        StartDisplay(backend);
        if (IsSkipped()) return;
        Load(game);
    }
    void Load(const datafile::DataFileWriter& game) {
        ResetLoaderState();
        Runner_SetCompiledCode(nullptr);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(game.TryBuild(bytes, error)) << error;
        ASSERT_TRUE(LoadFile(folder.Write("data.win", bytes))) << DataFile_LastError();
        LightTable_Reset();
    }
    void TearDown() override {
        RValue_Release(&last);
        RValue_InitUndefined(&last);
        for (RValue& v : kept) RValue_Release(&v);
        kept.clear();
        Shader_FreeAll();
        ResetLoaderState();
        Game_FreeFileImage();
        LightTable_Reset();
        RenderStateManager::ResetForTest();
        DrawTest::TearDown();
    }

    static datafile::DataFileWriter NewGame() {
        datafile::DataFileWriter w;
        w.Gen8().projectName = "Shaders";
        return w;
    }

    // Calls a built-in by name -> its result (kept until the next call).
    RValue& Call(const char* name, std::vector<RValue> args = {}) {
        std::vector<RValue*> pointers;
        for (RValue& a : args) pointers.push_back(&a);
        RValue_Release(&last);
        RValue_InitUndefined(&last);
        const int32_t id = Function_Find(name);
        EXPECT_GE(id, 0) << name;
        Builtin_CallByIndex(nullptr, nullptr, last, static_cast<int32_t>(args.size()), id, pointers.data());
        return last;
    }
    // The number a call returns (NaN for anything else).
    double CallNumber(const char* name, std::vector<RValue> args = {}) {
        const RValue& r = Call(name, std::move(args));
        return (r.kind & KIND_MASK) == VALUE_REAL ? r.val : std::nan("");
    }
    // The message of the runtime error `f` raises ("" for none).
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const BRTXLException& e) {
            return e.message();
        }
        return "";
    }
    static RValue Number(double d) {
        RValue v;
        RValue_InitReal(&v, d);
        v.flags = 0;
        return v;
    }
    // A string argument, released when the test ends.
    RValue Str(const char* text) {
        RValue v;
        RValue_InitUndefined(&v);
        v.flags = 0;
        RValue_SetString(&v, text);
        return Keep(v);
    }
    // Holds a value made for calls (strings, arrays) until the test ends.
    RValue Keep(RValue v) {
        kept.push_back(v);
        return v;
    }
    static std::string Text(const RValue& v) {
        return (v.kind & KIND_MASK) == VALUE_STRING && v.pString && v.pString->text ? v.pString->text
                                                                                    : "<not a string>";
    }
    static RValue ShaderRef(int32_t index) {
        RValue v;
        RValue_InitRefValue(&v, REFTYPE_SHADER, index);
        v.flags = 0;
        return v;
    }

    // `count` values of type T at the start of a uniform of the shader's program, by name.
    template <typename T>
    static std::vector<T> Uniform(const CShader* s, const char* name, size_t count) {
        const ShaderProgram* p = ShaderProgram_Get(s->program);
        const int index = Shader_GetUniformIndex(s, name);
        std::vector<T> out(count);
        if (!p || index < 0) return out;
        const ShaderUniform& u = p->uniforms[static_cast<size_t>(index)];
        memcpy(out.data(), p->buffers[static_cast<size_t>(u.buffer)].cpu.data() + u.offset,
               count * sizeof(T));
        return out;
    }
    // Fills a uniform's bytes in the CPU copy with a pattern (to see what a write leaves alone).
    static void Fill(const CShader* s, const char* name, uint8_t byte) {
        ShaderProgram* p = ShaderProgram_Get(s->program);
        const int index = Shader_GetUniformIndex(s, name);
        ASSERT_TRUE(p && index >= 0) << name;
        ShaderUniform& u = p->uniforms[static_cast<size_t>(index)];
        memset(u.data, byte, u.size);
    }

    ScopedRValue last;
    std::vector<RValue> kept;
    TempFolder folder;
};

} // namespace draw_test
