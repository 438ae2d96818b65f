// Script vertex buffers in a written game (null device, and offscreen OpenGL for pixels): the
// table, writing checked and in release mode with the typed entries, freezing, submitting in one
// piece and in chunks with texture values, fills from byte buffers and other vertex buffers, and
// damaged or unsafe inputs.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw/vertex_buffer.h"
#include "draw/vertex_entries.h"
#include "gfx/display.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_format.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "platform/gpu/null/null_gpu.h"
#include "runtime/functions/function_registry.h"
#include "shader_fixture.h"

namespace draw_test {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu; // texels 0xAABBGGRR, colour words R, G, B, A in memory
constexpr uint32_t kBlue = 0xFFFF0000u;

struct XY {
    float x, y;
};

class VertexBufferTest : public ShaderGameTest {
protected:
    void SetUp() override { Start("null"); }
    void Start(const char* backend) {
        datafile::DataFileWriter w = NewGame();
        w.AddTexture({0, 0, 64, 32, 0, RawImage(64, 32)});
        w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
        StartGame(backend, w);
        if (IsSkipped()) return;
        // Position then colour: stride 12.
        pc = MakeFormat(
            {{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION}, {VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    }
    void TearDown() override {
        Function_SetChecked(true);
        VertexBuffer_FreeAll();
        Buffer_FreeAll();
        VertexFormat_FreeAll();
        ShaderGameTest::TearDown();
    }

    static uint32_t MakeFormat(std::initializer_list<std::pair<int32_t, int32_t>> elements) {
        VertexFormat* f = VertexFormat_Begin();
        int32_t bit = 1;
        for (const auto& [type, usage] : elements) {
            VertexFormat_AddElement(f, type, usage, bit);
            bit <<= 1;
        }
        return static_cast<uint32_t>(VertexFormat_End(f));
    }
    int32_t Create(double size = -1) {
        const RValue& r =
            size < 0 ? Call("vertex_create_buffer") : Call("vertex_create_buffer_ext", {Number(size)});
        EXPECT_EQ(RValue_RefType(r), REFTYPE_VERTEX_BUFFER);
        return static_cast<int32_t>(r.v64);
    }
    static VertexBuffer* B(int32_t id) { return VertexBuffer_Get(id); }
    // The bytes written so far.
    static std::vector<uint8_t> Bytes(int32_t id) {
        const VertexBuffer* b = B(id);
        return std::vector<uint8_t>(b->data, b->data + b->writePosition);
    }
    // A buffer of the position-colour format holding `vertices`, ended.
    int32_t Filled(const std::vector<XY>& vertices, uint32_t colour = kRed) {
        const int32_t id = Create();
        VertexBegin(id, static_cast<int32_t>(pc));
        for (const XY& v : vertices) {
            VertexPosition(id, v.x, v.y);
            VertexColour(id, static_cast<int32_t>(colour & 0xFFFFFF), (colour >> 24) / 255.0);
        }
        VertexEnd(id);
        return id;
    }
    // Draws on the null device while `f` runs.
    static std::vector<gpu::NullDraw> Draws(const std::function<void()>& f) {
        VertexBuilder_Flush();
        gpu::NullDevice_ClearDraws(GR_D3D_Device);
        f();
        VertexBuilder_Flush();
        return gpu::NullDevice_Draws(GR_D3D_Device);
    }
    static size_t DrawnVertices(const std::vector<gpu::NullDraw>& draws) {
        size_t n = 0;
        for (const gpu::NullDraw& d : draws) n += d.vertexCount;
        return n;
    }
    // A byte buffer of `kind` holding `bytes` (its used size).
    static int32_t ByteBuffer(const std::vector<uint8_t>& bytes, int32_t kind = BUFFER_FIXED) {
        const int32_t index = BufferManager_CreateBuffer(static_cast<int32_t>(bytes.size()), kind, 1);
        IBuffer* b = GetIBuffer(index);
        memcpy(b->data, bytes.data(), bytes.size());
        b->usedSize = static_cast<uint32_t>(bytes.size());
        return index;
    }
    static RValue BufferRef(int32_t index) {
        RValue v;
        RValue_InitRefValue(&v, REFTYPE_BUFFER, index);
        v.flags = 0;
        return v;
    }

    uint32_t pc = 0;
};

// ---- Registration ----

TEST_F(VertexBufferTest, TheBuiltInsAreRegisteredInOrderWithTheirArgumentCounts) {
    const struct {
        const char* name;
        int32_t argc;
    } rows[] = {
        {"vertex_create_buffer", 0},
        {"vertex_create_buffer_ext", 1},
        {"vertex_delete_buffer", 1},
        {"vertex_buffer_exists", 1},
        {"vertex_begin", 2},
        {"vertex_end", 1},
        {"vertex_position", 3},
        {"vertex_position_3d", 4},
        {"vertex_colour", 3},
        {"vertex_color", 3},
        {"vertex_argb", 2},
        {"vertex_texcoord", 3},
        {"vertex_normal", 4},
        {"vertex_float1", 2},
        {"vertex_float2", 3},
        {"vertex_float3", 4},
        {"vertex_float4", 5},
        {"vertex_ubyte4", 5},
        {"vertex_freeze", 1},
        {"vertex_submit", 3},
        {"vertex_submit_ext", 5},
        {"vertex_get_number", 1},
        {"vertex_get_buffer_size", 1},
        {"vertex_create_buffer_from_buffer", 2},
        {"vertex_create_buffer_from_buffer_ext", 4},
        {"vertex_update_buffer_from_buffer", -1},
        {"vertex_update_buffer_from_vertex", -1},
    };
    const int32_t first = Function_Find(rows[0].name);
    // In the 3-D group: after the light built-ins, before the Misc group's first.
    EXPECT_GT(first, Function_Find("draw_light_get"));
    EXPECT_LT(first, Function_Find("event_inherited"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(Function_Find(rows[i].name), first + static_cast<int32_t>(i)) << rows[i].name;
        const BuiltinFunctionRecord* r = Function_Record(first + static_cast<int32_t>(i));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->argumentCount, rows[i].argc) << rows[i].name;
    }
    // Both spellings of the colour writer share one handler, in either mode.
    for (double release : {1.0, 0.0}) {
        Call("txl_release_mode", {Number(release)});
        EXPECT_EQ(Function_Record(Function_Find("vertex_colour"))->function,
                  Function_Record(Function_Find("vertex_color"))->function);
    }
}

// ---- The table ----

TEST_F(VertexBufferTest, SlotsAreReusedLowestFirstAndTheTableGrowsBy32ThenDoubles) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 33; ++i) ids.push_back(Create());
    EXPECT_EQ(ids[32], 32);
    VertexBufferCounts c = VertexBuffer_Count();
    EXPECT_EQ(c.live, 33);
    EXPECT_EQ(c.maxIndex, 32);
    EXPECT_EQ(c.size, 64);
    Call("vertex_delete_buffer", {Number(5)});
    Call("vertex_delete_buffer", {Number(3)});
    EXPECT_FALSE(Call("vertex_buffer_exists", {Number(3)}).val);
    EXPECT_EQ(Create(), 3);
    EXPECT_EQ(ErrorOf([&] { Call("vertex_delete_buffer", {Number(5)}); }),
              "vertex_delete_buffer: Invalid vertex buffer specified");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_create_buffer", {Number(1)}); }),
              "vertex_create_buffer: Illegal argument count");
    EXPECT_EQ(RValue_RefType(last), REFTYPE_VERTEX_BUFFER);
    EXPECT_EQ(static_cast<int32_t>(last.v64), -1);
    // At least 256 bytes; a new buffer's size stays 32768 whatever is written.
    EXPECT_EQ(CallNumber("vertex_get_buffer_size", {Number(Create(10))}), 256);
    const int32_t big = Filled(std::vector<XY>(100, XY{1, 2}));
    EXPECT_EQ(CallNumber("vertex_get_buffer_size", {Number(big)}), 32768);
    EXPECT_EQ(CallNumber("vertex_get_number", {Number(big)}), 100);
    EXPECT_EQ(ErrorOf([&] { Call("vertex_get_buffer_size", {Number(1000)}); }),
              "Vertex Buffer index is out of range");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_get_number", {Number(-1)}); }),
              "vertex_get_number: specified vertex buffer doesn't exists");
}

// ---- Writing ----

TEST_F(VertexBufferTest, CheckedWritersClaimElementsByUsageAndTypeAndStoreTheValues) {
    const uint32_t pct = MakeFormat({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION},
                                     {VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR},
                                     {VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD}});
    const int32_t id = Create();
    Call("vertex_begin", {Number(id), Number(pct)});
    // Texture coordinates first: one warning for each lower element not yet written, still stored.
    Console().clear();
    Call("vertex_texcoord", {Number(id), Number(0.25), Number(0.75)});
    const std::string warning =
        "warning - vertex_texcoord - vertex buffer is being filled out of order, should be "
        "filled in same order as format declaration\n";
    EXPECT_EQ(Console(), warning + warning);
    EXPECT_EQ(B(id)->writtenMask, 4);
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_position", {Number(id), Number(3)});
              }),
              "VERTEX BUILDER: Illegal argument count");
    Call("vertex_position", {Number(id), Number(3), Number(4)});
    // A position again in the same vertex: refused, nothing written.
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_position", {Number(id), Number(9), Number(9)});
              }),
              "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_normal", {Number(id), Number(0), Number(0), Number(1)});
              }),
              "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    EXPECT_EQ(B(id)->writePosition, 0u);
    Call("vertex_color", {Number(id), Number(0x7F123456), Number(0.5)});
    EXPECT_EQ(B(id)->vertexCount, 1);
    EXPECT_EQ(B(id)->writePosition, 20u);
    struct {
        float x, y;
        uint32_t colour;
        float u, v;
    } vertex;
    memcpy(&vertex, B(id)->data, 20);
    EXPECT_EQ(vertex.x, 3);
    EXPECT_EQ(vertex.y, 4);
    EXPECT_EQ(vertex.colour, 0x7F123456u); // colour & 0xFFFFFF | trunc(0.5 x 255) << 24
    EXPECT_EQ(vertex.u, 0.25f);
    EXPECT_EQ(vertex.v, 0.75f);
}

TEST_F(VertexBufferTest, ColourArgbAndUbyte4Values) {
    const uint32_t c = MakeFormat({{VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    const uint32_t u = MakeFormat({{VERTEX_TYPE_UBYTE4, 5}});
    const struct {
        double colour, alpha;
        uint32_t word;
    } colours[] = {
        {0xFFFFFF, 1, 0xFFFFFFFF}, {0xABCDEF, 0, 0x00ABCDEF}, {0x01ABCDEF, 2, 0xFFABCDEF},
        {0x10, -1, 0x00000010},    {0x10, 0.999, 0xFE000010}, {0x10, NAN, 0x00000010},
    };
    const int32_t id = Create();
    for (const auto& k : colours) {
        Call("vertex_begin", {Number(id), Number(c)});
        Call("vertex_colour", {Number(id), Number(k.colour), Number(k.alpha)});
        uint32_t word;
        memcpy(&word, B(id)->data, 4);
        EXPECT_EQ(word, k.word) << k.colour << " " << k.alpha;
    }
    Call("vertex_begin", {Number(id), Number(c)});
    Call("vertex_argb", {Number(id), Number(0x80112233)});
    uint32_t word;
    memcpy(&word, B(id)->data, 4);
    EXPECT_EQ(word, 0x80112233u);
    Call("vertex_begin", {Number(id), Number(u)});
    Call("vertex_ubyte4", {Number(id), Number(0x101), Number(2), Number(-1), Number(255)});
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{1, 2, 255, 255}));
}

TEST_F(VertexBufferTest, FloatWritersFillElementsOfTheirTypeInDeclarationOrder) {
    const uint32_t two = MakeFormat({{VERTEX_TYPE_FLOAT2, 4}, {VERTEX_TYPE_FLOAT2, 4}});
    const int32_t id = Create();
    Call("vertex_begin", {Number(id), Number(two)});
    Console().clear();
    for (int v = 0; v < 2; ++v) {
        Call("vertex_float2", {Number(id), Number(v * 10 + 1), Number(v * 10 + 2)});
        EXPECT_EQ(B(id)->vertexCount, v);
        Call("vertex_float2", {Number(id), Number(v * 10 + 3), Number(v * 10 + 4)});
    }
    EXPECT_EQ(Console(), ""); // no order warning for writes by type
    std::vector<float> f(8);
    memcpy(f.data(), B(id)->data, 32);
    EXPECT_EQ(f, (std::vector<float>{1, 2, 3, 4, 11, 12, 13, 14}));
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_float3", {Number(id), Number(1), Number(2), Number(3)});
              }),
              "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
}

TEST_F(VertexBufferTest, StorageGrowsByHalfPlusOneVertexAtTheStartOfAVertex) {
    const int32_t id = Create(256);
    Call("vertex_begin", {Number(id), Number(pc)});
    for (int i = 0; i < 22; ++i) {
        Call("vertex_position", {Number(id), Number(i), Number(i)});
        Call("vertex_colour", {Number(id), Number(0), Number(1)});
    }
    // 21 vertices fill 252 bytes; the 22nd needs 264: 256 + 12 + 128.
    EXPECT_EQ(B(id)->capacity, 396u);
    EXPECT_EQ(B(id)->vertexCount, 22);
    float x;
    memcpy(&x, B(id)->data + 21 * 12, 4);
    EXPECT_EQ(x, 21);
}

TEST_F(VertexBufferTest, BeginEndAndWriterErrors) {
    const int32_t id = Create();
    const struct {
        const char* what;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"begin a missing buffer",
         [&] {
             Call("vertex_begin", {Number(99), Number(pc)});
         },
         "Illegal vertex buffer specified"},
        {"begin with no format",
         [&] {
             Call("vertex_begin", {Number(id), Number(12345)});
         },
         "Illegal vertex format specified"},
        {"end a missing buffer", [&] { Call("vertex_end", {Number(99)}); },
         "Illegal vertex buffer specified."},
        {"write before begin",
         [&] {
             Call("vertex_position", {Number(id), Number(1), Number(2)});
         },
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"write a missing buffer",
         [&] {
             Call("vertex_position", {Number(99), Number(1), Number(2)});
         },
         "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"submit before end",
         [&] {
             Call("vertex_submit", {Number(id), Number(4), Number(-1)});
         },
         "vertex_submit: Must finish with vertex_end() before submitting."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;

    Call("vertex_begin", {Number(id), Number(pc)});
    Call("vertex_position", {Number(id), Number(1), Number(2)});
    EXPECT_EQ(ErrorOf([&] { Call("vertex_end", {Number(id)}); }), "Must finish writing vertex before end.");
    EXPECT_EQ(B(id)->writingFormat, static_cast<int32_t>(pc)); // still writing
    EXPECT_EQ(ErrorOf([&] { Call("vertex_freeze", {Number(id)}); }),
              "vertex_freeze: must end the vertex builder first");
    // The format deleted while writing.
    const uint32_t gone = MakeFormat({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION}});
    Call("vertex_begin", {Number(id), Number(gone)});
    VertexFormat_Delete(gone);
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_position", {Number(id), Number(1), Number(2)});
              }),
              "VERTEX BUILDER: vertex format invalid\n\n");

    // Beginning again empties the buffer and keeps its storage.
    const int32_t full = Filled({{1, 1}, {2, 2}});
    Call("vertex_begin", {Number(full), Number(pc)});
    EXPECT_EQ(B(full)->vertexCount, 0);
    EXPECT_EQ(B(full)->writePosition, 0u);
    EXPECT_EQ(B(full)->capacity, 32768u);
}

TEST_F(VertexBufferTest, ReleaseModeAndTheTypedEntriesWriteWhatCheckedModeWrites) {
    auto write = [&](int32_t id) {
        Call("vertex_begin", {Number(id), Number(pc)});
        for (int i = 0; i < 3000; ++i) { // past 32768 bytes: growth in both modes
            Call("vertex_position", {Number(id), Number(i * 0.5), Number(-i)});
            Call("vertex_colour", {Number(id), Number(i & 0xFFFFFF), Number((i % 7) / 6.0)});
        }
        Call("vertex_end", {Number(id)});
    };
    const int32_t checked = Create();
    write(checked);
    Call("txl_release_mode", {Number(1)});
    EXPECT_FALSE(Function_IsChecked());
    const int32_t released = Create();
    write(released);
    const int32_t typed = Create();
    VertexBegin(typed, static_cast<int32_t>(pc));
    for (int i = 0; i < 3000; ++i) {
        VertexPosition(typed, static_cast<float>(i * 0.5), static_cast<float>(-i));
        VertexColour(typed, i & 0xFFFFFF, (i % 7) / 6.0);
    }
    VertexEnd(typed);
    EXPECT_EQ(B(checked)->vertexCount, 3000);
    for (int32_t id : {released, typed}) {
        EXPECT_EQ(Bytes(id), Bytes(checked)) << id;
        EXPECT_EQ(B(id)->vertexCount, 3000) << id;
        EXPECT_EQ(B(id)->capacity, B(checked)->capacity) << id;
    }
    // Release mode never writes outside a buffer: missing, not begun or frozen buffers are left.
    const int32_t frozen = Filled({{0, 0}, {1, 1}, {2, 2}});
    Call("vertex_freeze", {Number(frozen)});
    for (double id : {99.0, -1.0, double(Create()), double(frozen)}) {
        Call("vertex_position_3d", {Number(id), Number(1), Number(2), Number(3)});
        VertexFloat4(static_cast<int32_t>(id), 1, 2, 3, 4);
    }
    // Arguments not passed are not read: nothing is written.
    const int32_t begun = Create();
    Call("vertex_begin", {Number(begun), Number(pc)});
    Call("vertex_position", {Number(begun), Number(1)});
    EXPECT_EQ(B(begun)->writePosition, 0u);
    // A 12-byte write into a format of stride 4 still fits.
    const uint32_t narrow = MakeFormat({{VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    const int32_t small = Create(256);
    Call("vertex_begin", {Number(small), Number(narrow)});
    for (int i = 0; i < 40; ++i) Call("vertex_normal", {Number(small), Number(1), Number(2), Number(3)});
    EXPECT_LE(B(small)->writePosition, B(small)->capacity);
    Call("txl_release_mode", {Number(0)});
    EXPECT_TRUE(Function_IsChecked());
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_position", {Number(99), Number(1), Number(2)});
              }),
              "VERTEX BUILDER: Illegal vertex buffer specified.");
}

// ---- Freezing and submitting ----

TEST_F(VertexBufferTest, FrozenAndUnfrozenBuffersDrawTheirVertices) {
    const std::vector<XY> triangle = {{0, 0}, {10, 0}, {0, 10}};
    const int32_t id = Filled(triangle);
    const std::vector<uint8_t> bytes = Bytes(id);
    auto unfrozen = Draws([&] { Call("vertex_submit", {Number(id), Number(4), Number(-1)}); });
    ASSERT_EQ(unfrozen.size(), 1u);
    EXPECT_EQ(unfrozen[0].topology, gpu::Topology::TriangleList);
    EXPECT_EQ(unfrozen[0].vertices, bytes);

    EXPECT_EQ(CallNumber("vertex_freeze", {Number(id)}), 0);
    EXPECT_TRUE(B(id)->frozen);
    EXPECT_EQ(B(id)->data, nullptr);
    auto frozen = Draws([&] { Call("vertex_submit", {Number(id), Number(4), Number(-1)}); });
    ASSERT_EQ(frozen.size(), 1u);
    EXPECT_EQ(frozen[0].vertices, bytes);
    ASSERT_NE(B(id)->gpu, nullptr);
    EXPECT_EQ(frozen[0].vertexBuffer, B(id)->gpu->buffer);
    // From vertex 1, two vertices, as a line strip from the GPU buffer's byte offset.
    auto part = Draws([&] {
        Call("vertex_submit_ext", {Number(id), Number(3), Number(-1), Number(1), Number(5)});
    });
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].vertexCount, 2u);
    EXPECT_EQ(part[0].offset, 12u);

    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_submit", {Number(id), Number(6), Number(-1)});
              }),
              "vertex_submit: Primitive type error.");
    EXPECT_EQ(ErrorOf([&] { Call("vertex_freeze", {Number(id)}); }),
              "vertex_freeze: Illegal vertex buffer specified.");
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_begin", {Number(id), Number(pc)});
              }),
              "Illegal vertex buffer specified");
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_submit_ext", {Number(id), Number(4), Number(-1), Number(-1), Number(3)});
              }),
              "vertex_submit_ext: offset cannot be a negative number!");
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_submit_ext", {Number(id), Number(4), Number(-1)});
              }),
              "vertex_submit_ext: Illegal argument count");
    // First beyond the count, or a count of 0: nothing.
    EXPECT_TRUE(Draws([&] {
                    Call("vertex_submit_ext", {Number(id), Number(4), Number(-1), Number(3), Number(3)});
                    Call("vertex_submit_ext", {Number(id), Number(4), Number(-1), Number(0), Number(0)});
                    VertexSubmit(id, 4, -1, 7, -1);
                }).empty());
    // Compiled code: a frozen fan, an emptied slot.
    EXPECT_TRUE(Draws([&] { VertexSubmit(id, 6, -1, 0, -1); }).empty());
    Call("vertex_delete_buffer", {Number(id)});
    EXPECT_EQ(ErrorOf([&] { VertexSubmit(id, 4, -1, 0, -1); }),
              "Vertex Submit being passed an invalid buffer index");
}

TEST_F(VertexBufferTest, AFreezeThatCannotMakeItsGPUBufferLeavesTheBufferUnfrozen) {
    const int32_t id = Filled({{0, 0}, {10, 0}, {0, 10}});
    GR_D3D_Device->InjectCreateFailure(gpu::kOutOfMemory);
    EXPECT_EQ(CallNumber("vertex_freeze", {Number(id)}), -1);
    EXPECT_FALSE(B(id)->frozen);
    EXPECT_EQ(Bytes(id).size(), 36u);
    EXPECT_EQ(CallNumber("vertex_freeze", {Number(id)}), 0);
}

TEST_F(VertexBufferTest, LargeUnfrozenBuffersGoInChunksOfWholePrimitives) {
    std::vector<XY> vertices(20000);
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {float(i % 64), float(i % 61)};
    const int32_t id = Filled(vertices);
    // Two reservations (the batch may draw them as one): 16383 = min(0x90000 / 12, 16384) cut to
    // whole triangles, then the rest, in order.
    const uint64_t reservations = VertexBuilder_Stats().allocCalls;
    auto draws = Draws([&] { Call("vertex_submit", {Number(id), Number(4), Number(-1)}); });
    EXPECT_EQ(VertexBuilder_Stats().allocCalls - reservations, 2u);
    EXPECT_EQ(DrawnVertices(draws), 20000u);
    std::vector<uint8_t> drawn;
    for (const gpu::NullDraw& d : draws) drawn.insert(drawn.end(), d.vertices.begin(), d.vertices.end());
    EXPECT_EQ(drawn, Bytes(id));
    Console().clear();
    EXPECT_TRUE(Draws([&] { Call("vertex_submit", {Number(id), Number(5), Number(-1)}); }).empty());
    EXPECT_EQ(Console(), "vertex_submit()::size exceeds maximum allowable size\n");
    // Below the limits a strip goes in one piece.
    EXPECT_EQ(DrawnVertices(Draws([&] {
                  Call("vertex_submit_ext", {Number(id), Number(5), Number(-1), Number(100), Number(16383)});
              })),
              16383u);
}

TEST_F(VertexBufferTest, TextureValuesAndFormatsTheFixedPipelineCannotDraw) {
    const int32_t id = Filled({{0, 0}, {10, 0}, {0, 10}});
    const int32_t page = g_DataFile.textureIds[0];
    ASSERT_TRUE(TexturePage_EnsureLoaded(page, false, true, true));
    const FileView& v = g_DataFile.view;
    const auto entry = reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4));
    TPageEntry stray{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0};
    auto ptr = [](intptr_t value) {
        RValue r;
        RValue_InitPtr(&r, reinterpret_cast<void*>(value));
        r.flags = 0;
        return r;
    };
    for (const RValue& texture : {Number(-1), Number(page), ptr(entry)}) {
        EXPECT_EQ(Draws([&] { Call("vertex_submit", {Number(id), Number(4), texture}); }).size(), 1u);
    }
    for (const RValue& texture : {Number(500), ptr(reinterpret_cast<intptr_t>(&stray))}) {
        EXPECT_EQ(ErrorOf([&] {
                      Call("vertex_submit", {Number(id), Number(4), texture});
                  }),
                  "vertex_submit: trying to use a texture that does not exist");
    }
    // Position without colour: not drawable without a shader.
    const uint32_t positionOnly = MakeFormat({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION}});
    const int32_t plain = Create();
    VertexBegin(plain, static_cast<int32_t>(positionOnly));
    for (int i = 0; i < 3; ++i) VertexPosition(plain, float(i), 0);
    VertexEnd(plain);
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_submit", {Number(plain), Number(4), Number(-1)});
              }),
              "vertex_submit: vertex format not supported by fixed function emulation (at a minimum you need "
              "position and colour)");
    // The buffer's format deleted after the end.
    VertexFormat_Delete(positionOnly);
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_submit", {Number(plain), Number(4), Number(-1)});
              }),
              "vertex_submit: vertex format invalid");
}

TEST_F(VertexBufferTest, AnEmptyFormatHoldsNoVerticesAndDrawsNothing) {
    const uint32_t empty = MakeFormat({});
    const int32_t id = Create();
    Call("vertex_begin", {Number(id), Number(empty)});
    Call("vertex_end", {Number(id)});
    const int32_t bytes = ByteBuffer(std::vector<uint8_t>(64, 7));
    const int32_t made =
        static_cast<int32_t>(Call("vertex_create_buffer_from_buffer", {BufferRef(bytes), Number(empty)}).v64);
    EXPECT_EQ(B(made)->vertexCount, 0);
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_update_buffer_from_buffer", {Number(made), Number(0), BufferRef(bytes)});
              }),
              "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");
    B(made)->vertexCount = 5; // even with a count, a stride of 0 draws nothing
    EXPECT_TRUE(Draws([&] {
                    Call("vertex_submit", {Number(id), Number(4), Number(-1)});
                    Call("vertex_submit", {Number(made), Number(1), Number(-1)});
                }).empty());
}

TEST_F(VertexBufferTest, ASubmitNeverReadsMoreThanTheBufferHolds) {
    // Ended in the 12-byte format, then begun again in a 4-byte one: the data's format is still the
    // first, its count the second's, and the count is cut to the bytes written.
    const uint32_t narrow = MakeFormat({{VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR}});
    const int32_t id = Filled({{1, 1}, {2, 2}, {3, 3}});
    Call("vertex_begin", {Number(id), Number(narrow)});
    for (int i = 0; i < 30; ++i) Call("vertex_colour", {Number(id), Number(0), Number(1)});
    EXPECT_EQ(B(id)->vertexCount, 30);
    EXPECT_EQ(DrawnVertices(Draws([&] { Call("vertex_submit", {Number(id), Number(1), Number(-1)}); })), 10u);
}

// ---- Fills ----

TEST_F(VertexBufferTest, BuffersMadeFromByteBuffers) {
    std::vector<uint8_t> bytes(30);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const int32_t fixed = ByteBuffer(bytes);
    const int32_t id =
        static_cast<int32_t>(Call("vertex_create_buffer_from_buffer", {BufferRef(fixed), Number(pc)}).v64);
    EXPECT_EQ(Bytes(id), bytes);
    EXPECT_EQ(B(id)->capacity, 30u);
    EXPECT_EQ(B(id)->vertexCount, 2); // 30 / 12, the rest kept
    EXPECT_EQ(B(id)->format, static_cast<int32_t>(pc));
    EXPECT_EQ(B(id)->writingFormat, -1);

    // _ext: stride x count bytes from the offset; a wrap buffer wraps, another stops at its end.
    const int32_t wrap = ByteBuffer(bytes, BUFFER_WRAP);
    auto ext = [&](int32_t buffer, double offset, double count) {
        return static_cast<int32_t>(Call("vertex_create_buffer_from_buffer_ext",
                                         {BufferRef(buffer), Number(pc), Number(offset), Number(count)})
                                        .v64);
    };
    const int32_t wrapped = ext(wrap, 26, 1);
    EXPECT_EQ(Bytes(wrapped), (std::vector<uint8_t>{26, 27, 28, 29, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(B(wrapped)->vertexCount, 1);
    const int32_t clamped = ext(fixed, 26, 1);
    EXPECT_EQ(Bytes(clamped), (std::vector<uint8_t>{26, 27, 28, 29, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(ext(fixed, -5, 1))[0], 0);

    const VertexBufferCounts before = VertexBuffer_Count();
    const struct {
        const char* what;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"a count of 2^30", [&] { ext(fixed, 0, 1 << 30); },
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"a negative count", [&] { ext(fixed, 0, -1); },
         "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {"no byte buffer", [&] { ext(77, 0, 1); },
         "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {"no format",
         [&] {
             Call("vertex_create_buffer_from_buffer", {BufferRef(fixed), Number(3)});
         },
         "vertex_create_buffer_from_buffer: specified vertex format doesn't exist"},
        {"count", [&] { Call("vertex_create_buffer_from_buffer", {BufferRef(fixed)}); },
         "vertex_create_buffer_from_buffer: Illegal argument count"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;
    EXPECT_EQ(VertexBuffer_Count().live, before.live);
}

TEST_F(VertexBufferTest, UpdatesFromByteBuffers) {
    const int32_t id = Filled({{1, 1}, {2, 2}});
    std::vector<uint8_t> bytes(24);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x40 + i);
    const int32_t source = ByteBuffer(bytes);
    auto update = [&](std::vector<RValue> args) {
        args.insert(args.begin() + 2, BufferRef(source));
        Call("vertex_update_buffer_from_buffer", std::move(args));
    };
    // 8 bytes from source offset 4 into the second vertex's colour and the third's position.
    update({Number(id), Number(20), Number(4), Number(8)});
    std::vector<uint8_t> b = Bytes(id);
    ASSERT_EQ(b.size(), 28u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 20, b.end()),
              std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12));
    EXPECT_EQ(B(id)->vertexCount, 2); // 28 / 12
    // Past the capacity: the storage grows to exactly the end.
    const int32_t small =
        static_cast<int32_t>(Call("vertex_create_buffer_from_buffer", {BufferRef(source), Number(pc)}).v64);
    update({Number(small), Number(36)});
    EXPECT_EQ(B(small)->capacity, 60u);
    EXPECT_EQ(B(small)->vertexCount, 5);
    // A source offset past the used size, or a size of 0, copies nothing.
    const std::vector<uint8_t> kept = Bytes(id);
    update({Number(id), Number(0), Number(100)});
    update({Number(id), Number(0), Number(0), Number(0)});
    EXPECT_EQ(Bytes(id), kept);

    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"unaligned offset",
         {Number(id), Number(2)},
         "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element"},
        {"unaligned end",
         {Number(id), Number(0), Number(0), Number(6)},
         "vertex_update_buffer_from_buffer: destination size must be aligned to a vertex element"},
        {"negative offset",
         {Number(id), Number(-4)},
         "vertex_update_buffer_from_buffer: destination offset must be a positive number"},
        {"negative source offset",
         {Number(id), Number(0), Number(-4)},
         "vertex_update_buffer_from_buffer: source offset must be a positive number"},
        {"no vertex buffer",
         {Number(55), Number(0)},
         "vertex_update_buffer_from_buffer: Vertex Buffer index is out of range"},
        {"no format",
         {Number(Create()), Number(0)},
         "vertex_update_buffer_from_buffer: unknown vertex buffer format"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { update(c.args); }), c.error) << c.what;
    EXPECT_EQ(ErrorOf([&] {
                  Call("vertex_update_buffer_from_buffer", {Number(id), Number(0)});
              }),
              "vertex_update_buffer_from_buffer: Illegal argument count");
    Call("vertex_freeze", {Number(id)});
    EXPECT_EQ(ErrorOf([&] {
                  update({Number(id), Number(0)});
              }),
              "vertex_update_buffer_from_buffer: cannot update a frozen vertex buffer");
}

TEST_F(VertexBufferTest, UpdatesFromOtherVertexBuffers) {
    const int32_t source = Filled({{1, 1}, {2, 2}, {3, 3}}, kBlue);
    const int32_t dest = Create();
    auto update = [&](std::vector<RValue> args) {
        Call("vertex_update_buffer_from_vertex", std::move(args));
    };
    // Vertices 1 and 2 of the source (count 5 cut to what it holds) to vertex 4 of an empty buffer.
    update({Number(dest), Number(4), Number(source), Number(1), Number(5)});
    EXPECT_EQ(B(dest)->format, static_cast<int32_t>(pc));
    EXPECT_EQ(B(dest)->vertexCount, 6);
    EXPECT_EQ(std::vector<uint8_t>(B(dest)->data + 48, B(dest)->data + 72),
              std::vector<uint8_t>(B(source)->data + 12, B(source)->data + 36));
    // Source vertex past its count: nothing.
    update({Number(dest), Number(0), Number(source), Number(9)});
    EXPECT_EQ(B(dest)->vertexCount, 6);

    const uint32_t other = MakeFormat({{VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION}});
    const int32_t otherBuffer = Create();
    VertexBegin(otherBuffer, static_cast<int32_t>(other));
    VertexPosition(otherBuffer, 1, 1);
    VertexEnd(otherBuffer);
    const int32_t frozen = Filled({{0, 0}});
    Call("vertex_freeze", {Number(frozen)});
    const struct {
        const char* what;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"same",
         {Number(dest), Number(0), Number(dest)},
         "vertex_update_buffer_from_vertex: source and destination cannot be the same vertex buffer"},
        {"formats differ",
         {Number(dest), Number(0), Number(otherBuffer)},
         "vertex_update_buffer_from_vertex: source and destination vertex buffers must use the same vertex "
         "format"},
        {"frozen destination",
         {Number(frozen), Number(0), Number(source)},
         "vertex_update_buffer_from_vertex: destination vertex buffer cannot be frozen"},
        {"frozen source",
         {Number(dest), Number(0), Number(frozen)},
         "vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen"},
        {"no source",
         {Number(dest), Number(0), Number(77)},
         "vertex_update_buffer_from_vertex: source vertex buffer index is out of range"},
        {"no destination",
         {Number(77), Number(0), Number(source)},
         "vertex_update_buffer_from_vertex: destination vertex buffer index is out of range"},
        {"negative vertex",
         {Number(dest), Number(-1), Number(source)},
         "vertex_update_buffer_from_buffer: destination vertex must be a positive number"},
        {"negative source vertex",
         {Number(dest), Number(0), Number(source), Number(-1)},
         "vertex_update_buffer_from_buffer: source vertex must be a positive number"},
        {"source without format",
         {Number(dest), Number(0), Number(Create())},
         "vertex_update_buffer_from_vertex: unknown source vertex buffer format"},
        {"a destination past 2^31 bytes",
         {Number(dest), Number(0x7FFFFFFF), Number(source)},
         "vertex_update_buffer_from_vertex: destination too large"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { update(c.args); }), c.error) << c.what;
}

// ---- Pixels ----

class VertexBufferPixelTest : public VertexBufferTest {
protected:
    void SetUp() override { Start("gl"); }
};

TEST_F(VertexBufferPixelTest, ATriangleListDrawsTheSamePixelsFrozenUnfrozenAndAfterADeviceRecovery) {
    // The left half of the screen in red, two triangles.
    const int32_t id = Filled({{0, 0}, {32, 0}, {0, 64}, {32, 0}, {32, 64}, {0, 64}});
    auto draw = [&] {
        Graphics_Clear(kBlue, 1.0f, 0, kClearColour);
        Call("vertex_submit", {Number(id), Number(4), Number(-1)});
        return ReadScreen();
    };
    auto check = [](const std::vector<uint32_t>& screen, const char* what) {
        EXPECT_EQ(screen[10 * kSize + 5], kRed) << what;
        EXPECT_EQ(screen[50 * kSize + 30], kRed) << what;
        EXPECT_EQ(screen[10 * kSize + 40], kBlue) << what;
    };
    check(draw(), "unfrozen");
    ASSERT_EQ(CallNumber("vertex_freeze", {Number(id)}), 0);
    check(draw(), "frozen");
    const int devices = Display_DeviceCreations();
    Display_SwapChain()->InjectPresentResult(gpu::kDeviceRemoved);
    GR_D3D_Present(true);
    ASSERT_EQ(Display_DeviceCreations(), devices + 1);
    EXPECT_EQ(B(id)->gpu, nullptr); // released with the old device, its bytes kept
    GR_D3D_StartFrame();
    check(draw(), "after recovery");
}

} // namespace
} // namespace draw_test
