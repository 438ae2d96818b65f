#include "draw/colour_functions.h"

#include "draw/colour.h"
#include "draw/draw_entries.h"
#include "runtime/arguments.h"

void F_MakeColourRGB(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    // No clamping or masking: a component past 255 carries into the next byte (32-bit wrap).
    const uint32_t red = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    const uint32_t green = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    const uint32_t blue = static_cast<uint32_t>(Arg_GetInt32(args, 2));
    RValue_AssignReal(&result, static_cast<int32_t>(red + green * 256u + blue * 65536u));
}

void F_MakeColourHSV(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    const HSVColour hsv(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
    RValue_AssignReal(&result, hsv.ToColour());
}

void F_ColourGetRed(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, Arg_GetInt32(args, 0) & 0xFF);
}

void F_ColourGetGreen(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, (Arg_GetInt32(args, 0) >> 8) & 0xFF);
}

void F_ColourGetBlue(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, (Arg_GetInt32(args, 0) >> 16) & 0xFF);
}

void F_ColourGetHue(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, ColourToHSV(static_cast<uint32_t>(Arg_GetInt32(args, 0))).h);
}

void F_ColourGetSaturation(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, ColourToHSV(static_cast<uint32_t>(Arg_GetInt32(args, 0))).s);
}

void F_ColourGetValue(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, ColourToHSV(static_cast<uint32_t>(Arg_GetInt32(args, 0))).v);
}

void F_MergeColour(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    const auto c1 = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    const auto c2 = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    RValue_AssignReal(&result, MergeColour(c1, c2, Arg_GetFloat(args, 2)));
}

int32_t MakeColourRGB(int32_t red, int32_t green, int32_t blue) {
    return static_cast<int32_t>(static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u +
                                static_cast<uint32_t>(blue) * 65536u);
}

int32_t ColourGetRed(int64_t colour) {
    return static_cast<int32_t>(colour & 0xFF);
}

int32_t ColourGetGreen(int64_t colour) {
    return static_cast<int32_t>((colour >> 8) & 0xFF);
}

int32_t ColourGetBlue(int64_t colour) {
    return static_cast<int32_t>((colour >> 16) & 0xFF);
}
