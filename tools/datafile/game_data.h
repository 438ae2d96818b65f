// What a data file describes, as the writer takes it: plain records with the defaults a small
// test game wants. DataFileWriter (datafile_writer.h) holds one GameData and turns it into
// chunks; each record's comment names the chunk that carries it.
//
// References between records are by index or by name (Ref), resolved when the file is built:
// code by the code table's names (the compiled-function list), objects by object name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace datafile {

// A row of some table, by index or by name. No name and a negative index is "none" (-1 in the
// file). Names resolve at Build; an unknown name fails the build.
struct Ref {
    int32_t index = -1;
    std::string name;

    Ref() = default;
    Ref(int32_t i) : index(i) {}
    Ref(const char* n) : name(n) {}
    Ref(std::string n) : name(std::move(n)) {}
    bool IsNone() const { return name.empty() && index < 0; }
};
using CodeRef = Ref;   // a code index, or the name of a code-table row
using ObjectRef = Ref; // an object index, or an object name

// Event types of object event lists (the list at position t holds type t).
enum EventType : int32_t {
    kEventCreate = 0,
    kEventDestroy = 1,
    kEventAlarm = 2,
    kEventStep = 3,
    kEventCollision = 4,
    kEventKeyboard = 5,
    kEventMouse = 6,
    kEventOther = 7,
    kEventDraw = 8,
    kEventKeyPress = 9,
    kEventKeyRelease = 10,
    kEventCleanUp = 12,
    kEventGesture = 13,
    kEventPreCreate = 14,
};
// Every object record carries this many event lists (more when a higher type is used).
constexpr int32_t kEventTypeCount = 15;

// GEN8: the header. Fields the runner only stores are kept so a file round-trips them.
struct Gen8Header {
    uint8_t debugLogOff = 1;               // 0: log lines go to the remote debugger
    uint8_t version = 17;                  // format version: selects the layouts of GEN8 and other chunks
    std::string configName;                // empty: none (the runner says "Default")
    std::optional<int32_t> lastInstanceId; // unset: the highest placed instance id, at least 100000
    int32_t lastTileId = 10000000;         // the second id counter
    std::array<uint32_t, 5> gameIdWords{}; // game id, then the four words stored with it
    std::string projectName = "Game";      // names the save folder
    int32_t windowWidth = 640;             // version 8 and above
    int32_t windowHeight = 480;
    uint32_t optionFlags = 0x20; // bit 5 show the cursor (see the header table for the others)
    uint32_t word72 = 0;
    std::array<uint8_t, 16> guid{};
    uint32_t word92 = 0;
    std::string displayName;   // version 10 and above; empty: none ("Made with Torvex")
    uint64_t word104 = 0;      // version 11 and above
    uint64_t optionFlags2 = 0; // version 12 and above (below, the runner takes all bits set)
    uint32_t word120 = 0;      // version 13 and above
    uint32_t word124 = 0;      // version 14 and above
    std::optional<std::vector<int32_t>> roomOrder; // unset: every room, in index order
    float gameSpeed = 60.0f;                       // version 14 and above
};

// OPTN, format 2.
struct GameOptions {
    // Bit 4 show the cursor, bit 9 Alt+Enter switching, bit 29 copy-on-write arrays: the
    // runner's own defaults. Negated bits (30 to 33) clear: their strict behaviours on.
    uint64_t flags = (1ull << 4) | (1ull << 9) | (1ull << 29);
    uint32_t windowColour = 0;                                  // red in the low byte
    std::vector<std::pair<std::string, std::string>> constants; // (name, value text)
};

// CODE: the byte code of one code-table row (data files run as byte code; a compiled game's
// rows carry none).
struct Bytecode {
    std::vector<uint8_t> code; // whole instructions, a multiple of 4 bytes
    uint16_t locals = 0;
    uint16_t argWord = 0; // argument count in bits 0-12, flag bits in 13-15
    // Format 15 and later: share the code block of an earlier row (its code index) and start at
    // byte `start` of it; `code` stays empty.
    int32_t sharesBlockOf = -1;
    uint32_t start = 0;
};

struct CodeEntry {
    std::string name; // the compiled function's name (row name)
    std::optional<Bytecode> bytecode;
};

// EXTN: an extension package with its files, their functions, and its options.
struct ExtensionFunctionDef {
    std::string name;
    int32_t id = 1;
    int32_t callKind = 12;                // 12 the plain C convention, else the decorated one
    int32_t returnType = 2;               // 1 string, 2 number
    std::string externalName;             // empty: the name
    std::vector<int32_t> argumentTypes;   // 1 string, 2 number
    std::optional<int32_t> argumentCount; // unset: the number of types
};
struct ExtensionFileDef {
    std::string fileName;
    std::string initName;  // empty: none (0 in the file)
    std::string finalName; // empty: none
    int32_t kind = 1;      // 5: for another platform
    std::vector<ExtensionFunctionDef> functions;

    ExtensionFunctionDef& Function(std::string functionName, int32_t id, std::vector<int32_t> types,
                                   int32_t returnType = 2) {
        ExtensionFunctionDef& f = functions.emplace_back();
        f.name = std::move(functionName);
        f.id = id;
        f.argumentTypes = std::move(types);
        f.returnType = returnType;
        return f;
    }
};
struct ExtensionOptionDef {
    std::string name;
    std::string value; // plain text; written in base64
    int32_t type = 2;  // 0 bool, 1 number, 2 string
};
struct ExtensionDef {
    std::string name;
    std::string ownerName; // empty: none; "BreloGames" marks the engine's own packages
    std::string version = "1.0.0";
    std::string fourthText; // empty: none
    std::vector<ExtensionFileDef> files;
    std::vector<ExtensionOptionDef> options;

    ExtensionFileDef& File(std::string name) {
        ExtensionFileDef& f = files.emplace_back();
        f.fileName = std::move(name);
        return f;
    }
    ExtensionDef& Option(std::string optionName, std::string value, int32_t type) {
        options.push_back({std::move(optionName), std::move(value), type});
        return *this;
    }
};

// SCPT record.
struct ScriptDef {
    std::string compiledName; // "txl_Script_" + the script's name
    CodeRef code;             // none: the row named compiledName
    bool constructor = false; // written as the code index's top bit
};

// SHDR entry: a shader asset. Its two stages are GLSL 330 sources, written as the shader records
// the runner reads (shader_blob.h); a stage whose build failed is written as the text of its
// error in place of its record, the other stage's offset then 0. Without sources or an error both
// offsets are 0.
struct ShaderDef {
    std::string name;
    uint32_t kind = 0;                  // bits 0-30; kind 1 has its matrix uniforms transposed
    std::array<std::string, 6> sources; // texts kept with the shader; empty: offset 0
    std::string vertexSource, pixelSource;
    std::string vertexError, pixelError; // a stage's build error (at most one of the two)
    std::vector<std::string> attributes; // attribute names
    // An extension block (kind bit 31) of this version; from version 1 it holds the four pairs,
    // each a text (empty: offset 0) and a value.
    std::optional<int32_t> extensionVersion;
    std::array<std::pair<std::string, int32_t>, 4> extensionPairs{};
};

// TMLN entry.
struct TimelineMoment {
    int32_t time = 0;
    CodeRef code;
};
struct TimelineDef {
    std::string name;
    std::vector<TimelineMoment> moments; // kept in this order (ascending times expected)
    TimelineDef& Moment(int32_t time, CodeRef code) {
        moments.push_back({time, std::move(code)});
        return *this;
    }
};

// OBJT record.
struct ObjectEvent {
    int32_t type = 0;
    Ref number; // the event number; for collision events the other object (index or name)
    CodeRef code;
};
struct ObjectPhysics {
    bool enabled = false;
    bool sensor = false;
    int32_t shape = 0; // 0 circle, 1 box, 2 polygon
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;  // version 9 and above
    bool awake = true;      // version 9 and above
    bool kinematic = false; // version 9 and above
    std::vector<std::pair<float, float>> vertices;
};
struct ObjectDef {
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    bool persistent = false;
    int32_t depth = 0;
    ObjectRef parent; // none
    int32_t mask = -1;
    ObjectPhysics physics; // written from version 6
    std::vector<ObjectEvent> events;

    ObjectDef& On(int32_t type, int32_t number, CodeRef code) {
        events.push_back({type, Ref(number), std::move(code)});
        return *this;
    }
    ObjectDef& OnCollision(ObjectRef other, CodeRef code) {
        events.push_back({kEventCollision, std::move(other), std::move(code)});
        return *this;
    }
};

// ROOM record and its lists.
struct RoomViewDef {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    ObjectRef object; // followed object (or instance id), none
};

struct RoomInstanceDef {
    int32_t x = 0, y = 0;
    ObjectRef object;
    int32_t id = 0; // 0: the next free id at build (from 100001)
    CodeRef creationCode;
    CodeRef preCreationCode;
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF; // blend in the low 24 bits, alpha in the top byte
    float angle = 0.0f;
    std::string layer; // name of an instance layer of the room that lists this instance
};

enum LayerType : int32_t {
    kLayerBackground = 1,
    kLayerInstances = 2,
    kLayerAssets = 3,
    kLayerTiles = 4,
    kLayerEffect = 6,
};

struct LayerEffectParam {
    int32_t valueType = 0; // 0 number, 1 colour, 2 sampler
    std::string name;
    std::string value;
};

struct LayerBackgroundDef {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
};

struct LayerTilesDef {
    int32_t tileset = -1;
    int32_t width = 0, height = 0; // in cells
    std::vector<uint32_t> cells;   // width * height words, row by row; coded when written
};

struct LegacyTileDef {
    int32_t x = 0, y = 0, sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t word28 = 0, word32 = 0; // not taken by the tile element
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};
struct SpriteElementDef {
    std::string name;
    int32_t sprite = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f, angle = 0.0f;
};
struct SequenceElementDef {
    std::string name;
    int32_t sequence = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float speedScale = 1.0f;
    int32_t speedType = 0;
    float headPosition = 0.0f, angle = 0.0f;
};
struct ParticleSystemElementDef {
    std::string name;
    int32_t handle = -1, system = -1, x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
};
struct TextElementDef {
    std::string name;
    int32_t x = 0, y = 0, font = -1;
    float xscale = 1.0f, yscale = 1.0f, angle = 0.0f;
    uint32_t colour = 0xFFFFFFFF;
    float xorigin = 0.0f, yorigin = 0.0f;
    std::string text;
    uint32_t alignment = 0;
    float charSpacing = 0.0f, lineSpacing = 0.0f, paragraphSpacing = 0.0f;
    float frameWidth = 0.0f, frameHeight = 0.0f;
    bool wrap = false;
    int32_t wrapMode = 0;
    int32_t origin = 0;
};
struct LayerAssetsDef {
    std::vector<LegacyTileDef> tiles;
    std::vector<SpriteElementDef> sprites;
    std::vector<SequenceElementDef> sequences;
    std::vector<ParticleSystemElementDef> particleSystems;
    std::vector<TextElementDef> texts;
};

struct RoomLayerDef {
    std::string name;
    int32_t id = -1; // -1: a file-wide unique id at build
    int32_t type = kLayerInstances;
    int32_t depth = 0;
    float xoffset = 0.0f, yoffset = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool effectEnabled = true;
    std::string effectType; // empty: no effect
    std::vector<LayerEffectParam> effectParams;
    std::vector<int32_t> instances; // instance layers: ids, before those of instances naming it
    LayerBackgroundDef background;
    LayerTilesDef tiles;
    LayerAssetsDef assets;
};

struct RoomDef {
    std::string name;
    std::string caption;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    bool enableViews = false;
    bool clearViewportBackground = false;
    bool clearDisplayBuffer = true;
    int16_t level = 4; // 2: layers, 3: sequence list, 4: creation order
    CodeRef creationCode;
    bool physicsWorld = false; // version 6 and above
    float gravityX = 0.0f, gravityY = 10.0f;
    float pixToMeters = 0.1f;
    std::vector<RoomViewDef> views; // at most 8; views not listed keep the runner's defaults
    std::vector<RoomInstanceDef> instances;
    std::optional<std::vector<int32_t>> creationOrder; // unset: the instances in list order
    std::vector<RoomLayerDef> layers;

    RoomInstanceDef& Instance(int32_t x, int32_t y, ObjectRef object) {
        RoomInstanceDef& i = instances.emplace_back();
        i.x = x;
        i.y = y;
        i.object = std::move(object);
        return i;
    }
    RoomLayerDef& Layer(std::string layerName, int32_t type, int32_t depth) {
        RoomLayerDef& l = layers.emplace_back();
        l.name = std::move(layerName);
        l.type = type;
        l.depth = depth;
        return l;
    }
};

// VARI and FUNC: names of the byte code with the places that use them.
struct CodeUse {
    CodeRef code;    // the row whose code holds the instruction
    uint32_t offset; // byte offset of the instruction in that row's code block
};
struct VariableDef {
    std::string name;
    int32_t kind = -1;         // instance kind: -1 self, -5 global, -6 built-in, -7 local...
    std::optional<int32_t> id; // unset: -6 for built-ins, else its position among its kind
    std::vector<CodeUse> uses;
};
struct FunctionDef {
    std::string name;
    std::vector<CodeUse> uses;
};
// The VARI header (format 15 and later); unset fields are counted from the variables.
struct VariCounts {
    std::optional<int32_t> globals;   // default: variables of kind -5
    std::optional<int32_t> instances; // default: variables of kind -1 or an object index
    std::optional<int32_t> maxLocals; // default: the largest locals count of the byte code
};

// TXTR record.
struct TextureDef {
    uint32_t flags = 0;     // bit 0: the page's PNG image may be halved by the global texture scale
    uint32_t mipLevels = 0; // mip level count of the page's textures (0: none)
    uint32_t width = 0, height = 0;
    uint32_t groupFile = 0;    // number of the page within its texture group's files
    std::vector<uint8_t> data; // the image file's bytes; empty: no data in the file (a group file)
};

// TPAG entry: the rectangle of a texture page that one image occupies (11 signed 16-bit fields).
struct TexturePageEntryDef {
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    int16_t boundingWidth = 0, boundingHeight = 0;
    int16_t page = 0; // the TXTR texture index
};

// BGND entry: a background or tileset. The tile fields are written from format version 2 on.
struct BackgroundDef {
    std::string name;
    bool transparent = false, smooth = false, preload = false;
    int32_t pageEntry = -1; // index into GameData::pageEntries; -1: none
    int32_t formatVersion = 2;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileSeparatorX = 0, tileSeparatorY = 0;
    int32_t tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 1;
    int32_t tileCount = 0;
    int32_t maskSprite = -1;
    int64_t frameLength = 0;      // microseconds
    std::vector<uint32_t> frames; // tileCount x framesPerTile words; missing words are written 0
};

// EMBI entry: a named texture-page entry.
struct EmbeddedImageDef {
    std::string name;
    int32_t entry = 0; // index into GameData::pageEntries
};

// LANG: entry names and, per language, a name, a region and one text per entry.
struct LanguageDef {
    std::string name;
    std::string region;
    std::vector<std::string> texts; // one per entry; missing ones are written as none (0)
};
struct LanguageTablesDef {
    std::vector<std::string> entries;
    std::vector<LanguageDef> languages;
    bool Empty() const { return entries.empty() && languages.empty(); }
};

// TAGS: the tags, then the tagged assets, each with its tags (every tag an asset names is in the
// tag list of the file, added there when missing).
struct AssetTagsDef {
    int32_t kind = 0; // asset kind: 0 object, 1 sprite, 2 sound, 3 room, ... 5 script
    int32_t index = 0;
    std::vector<std::string> tags;
};
struct TagsDef {
    uint32_t version = 1;
    std::vector<std::string> tags;
    std::vector<AssetTagsDef> assets;
    bool Empty() const { return tags.empty() && assets.empty() && version == 1; }
};

// PSYS entry: a particle-system asset.
struct ParticleSystemDef {
    std::string name; // empty: no name (offset 0)
    int32_t originX = 0, originY = 0;
    int32_t drawOrder = 0;         // 0: old to new
    uint32_t globalSpace = 0;      // any non-zero value is true
    std::vector<int32_t> emitters; // indices into the emitter definitions
};

// FEDS entry: a filter or effect type, its name and JSON info text (empty: none, offset 0).
struct EffectDef {
    std::string name;
    std::string info;
};

// A page file of a texture group, written beside the data file by WritePageFiles.
struct PageFileDef {
    int32_t number = 0;         // the group file number (TextureDef::groupFile of the page)
    std::vector<uint8_t> bytes; // an image file
};

// TGIN group. Page files are named "<directory>/<name>_<number><extension>", or without the
// directory and slash when the directory is empty.
struct TextureGroupDef {
    std::string name;
    std::string directory;          // "" for none
    std::string extension = ".png"; // dot included
    int32_t type = 0;               // 0 default (pages in the data file), 1 dynamic (pages in files)
    std::vector<int32_t> textures;  // TXTR indices of its pages
    std::vector<int32_t> sprites, fonts, tilesets;
    std::vector<PageFileDef> files;
};

// SPRT nine-slice block (extended layout, version 3).
struct NineSliceDef {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    std::array<int32_t, 5> tileModes{}; // left, top, right, bottom, centre
};

// SPRT skeleton block (type 2); the texts are written as given.
struct SkeletonBlockDef {
    uint32_t kind = 0;                                // 0 to 3 (other values are written too)
    std::string json, atlas;                          // as the kit reads them: written scrambled (sprt.cpp)
    std::array<uint32_t, 3> words{};                  // kinds 0 and 1: the three words after the lengths
    std::vector<std::array<uint32_t, 3>> pageRecords; // kinds 2 and 3
};

// SPRT entry. Frames and the page lists of the other types are TPAG indices (-1: offset 0).
struct SpriteDef {
    std::string name;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0; // stored in this order
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    uint32_t version = 0;   // 0: the plain layout; 1 to 3 (or any other): the extended one of that version
    bool zeroCount = false; // plain layout: a count of 0 with the real count in the next word
    int32_t type = 0;       // extended layout: 0 bitmap, 1 SWF, 2 skeleton, 3 vector shapes
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<int32_t> frames;
    // Each mask (bottom - top + 1) rows of ((right - left + 1) + 7) / 8 bytes, written as given.
    std::vector<std::vector<uint8_t>> masks;
    uint32_t vectorVersion = 8; // types 1 and 3: the page list is written from 8 (type 1) or 1 (type 3)
    std::vector<uint8_t> vectorRecord; // types 1 and 3: after the page list
    SkeletonBlockDef skeleton;
    std::optional<std::vector<uint8_t>> sequence; // version 2 and up: the block after its first word
    std::optional<NineSliceDef> nineSlice;        // version 3
};

// FONT glyph: written as the runner reads it in place (18 bytes, then the pairs).
struct FontGlyphDef {
    uint16_t character = 0;
    int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0, yoffset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning; // {other character, amount}
    std::optional<int16_t> kerningCount;              // written in place of the pair count when set
    bool missing = false;                             // its offset is written as 0
};

// FONT record. The layout follows the format version (17 and up: the SDF, ascender and line-height
// words; below: an i32 size and no such words).
struct FontDef {
    std::string name, typeface = "Arial";
    float size = 12;
    bool bold = false, italic = false;
    uint32_t first = 32;       // bits 0-15 of the range word
    uint8_t charset = 0;       // bits 16-23
    uint8_t antialiasByte = 0; // bits 24-31: the level + 1 (0: not stored)
    int32_t last = 127;
    int32_t pageEntry = -1; // TPAG entry index, -1: none
    float scaleX = 1, scaleY = 1;
    int32_t ascenderOffset = 0, ascender = 0, sdfSpread = 0, lineHeight = 0;
    std::vector<FontGlyphDef> glyphs;
};

struct GameData {
    Gen8Header gen8;
    GameOptions options;
    std::vector<CodeEntry> code;                           // the code table: row i is code index i
    std::vector<std::unique_ptr<ExtensionDef>> extensions; // null: an empty slot
    std::vector<std::unique_ptr<ScriptDef>> scripts;       // null: an empty slot
    std::vector<CodeRef> globalInit;                       // GLOB
    std::vector<CodeRef> gameEnd;                          // TXEN
    std::vector<BackgroundDef> backgrounds;                // BGND
    std::vector<std::unique_ptr<ShaderDef>> shaders;       // SHDR; null: an empty slot
    std::vector<std::unique_ptr<TimelineDef>> timelines;
    std::vector<std::unique_ptr<ObjectDef>> objects;
    std::vector<std::unique_ptr<RoomDef>> rooms;
    std::vector<VariableDef> variables;
    VariCounts variCounts;
    std::vector<FunctionDef> functions;
    std::vector<TextureDef> textures;
    std::vector<TexturePageEntryDef> pageEntries;                    // TPAG
    std::vector<EmbeddedImageDef> embeddedImages;                    // EMBI
    LanguageTablesDef languages;                                     // LANG
    TagsDef tags;                                                    // TAGS
    std::vector<std::unique_ptr<ParticleSystemDef>> particleSystems; // PSYS; null: an empty slot
    std::vector<TextureGroupDef> textureGroups;                      // TGIN
    std::vector<EffectDef> effects;                                  // FEDS
    std::vector<std::unique_ptr<SpriteDef>> sprites;                 // SPRT; null: an empty slot
    std::vector<std::unique_ptr<FontDef>> fonts;                     // FONT; null: an empty slot
    uint32_t textureGroupVersion = 1;                                // TGIN's version word
    std::vector<std::string> strings; // string-table entries placed first, by index
};

} // namespace datafile
