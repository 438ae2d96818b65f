// Draws the program's built-in images and writes them, as the built-in image table, into a C++
// source file that the gfx library compiles in:
//   make_builtin_images OUTPUT.cpp
//
// Table: u32 count, then count x {u32 byte size, u32 offset of the image from the table's start},
// then the images back to back. A "RAW " image is "RAW ", u32 width, u32 height, u32 pixel kind
// (0: 32-bit RGBA texels), then the texels.
//   0       64 x 64   "RAW "  opaque white
//   1 - 14  64 x 64   "RAW "  the particle shapes, white with the shape in alpha: pixel, disk,
//                             square, line, star, circle, ring, sphere, flare, spark, explosion,
//                             cloud, smoke, snow
//   15      256 x 128 "RAW "  opaque white (the debug overlay's texture)
//   16      64 x 64   PNG     a soft white disc
// Every image is drawn here, in code: the output is the same on every build.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kShapeSize = 64;
constexpr double kPi = 3.14159265358979323846;

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Alpha of a shape at (u, v), both -1..1 across the image, y down.
using Shape = std::function<double(double u, double v)>;

// White texels with the shape's coverage, 4 x 4 samples a texel.
std::vector<uint8_t> DrawAlpha(int width, int height, const Shape& shape) {
    std::vector<uint8_t> alpha(size_t(width) * height);
    constexpr int kSamples = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = ((x + (sx + 0.5) / kSamples) / width) * 2 - 1;
                    const double v = ((y + (sy + 0.5) / kSamples) / height) * 2 - 1;
                    sum += std::clamp(shape(u, v), 0.0, 1.0);
                }
            }
            alpha[size_t(y) * width + x] =
                static_cast<uint8_t>(std::lround(sum / (kSamples * kSamples) * 255));
        }
    }
    return alpha;
}

Bytes RawImage(int width, int height, const std::vector<uint8_t>& alpha) {
    Bytes out = {'R', 'A', 'W', ' '};
    PutU32(out, width);
    PutU32(out, height);
    PutU32(out, 0);
    for (uint8_t a : alpha) {
        out.insert(out.end(), {255, 255, 255, a});
    }
    return out;
}

// Value noise from a fixed hash, summed over octaves: 0..1.
double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}
double ValueNoise(double x, double y, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed);
    const double c = Hash(x0, y0 + 1, seed), d = Hash(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}
double Fbm(double u, double v, int seed) {
    double sum = 0, amplitude = 0.5, frequency = 3;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(u * frequency + 17.3, v * frequency + 5.1, seed + octave);
        amplitude *= 0.5;
        frequency *= 2;
    }
    return sum / 0.9375;
}

double Radius(double u, double v) {
    return std::sqrt(u * u + v * v);
}
// 1 inside the edge, 0 outside, a soft step of `soft` across it.
double Inside(double distanceOutside, double soft) {
    return std::clamp(0.5 - distanceOutside / soft, 0.0, 1.0);
}
// Distance from (u, v) to the segment (0, 0)-(cos a, sin a) * length.
double SegmentDistance(double u, double v, double angle, double from, double length) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double t = std::clamp(u * dx + v * dy, from, length);
    return std::hypot(u - t * dx, v - t * dy);
}

double Star(double u, double v) {
    const double r = Radius(u, v);
    const double angle = std::atan2(v, u) + kPi / 2;
    const double sector = 2 * kPi / 5;
    double a = std::fmod(angle + 100 * sector, sector) - sector / 2; // -36..36 degrees from a point
    a = std::fabs(a);
    // The edge between the outer point (radius 0.95 at 0) and the inner corner (0.4 at 36 degrees).
    const double outer = 0.95, inner = 0.4;
    const double px = outer, py = 0;
    const double qx = inner * std::cos(sector / 2), qy = inner * std::sin(sector / 2);
    const double x = r * std::cos(a), y = r * std::sin(a);
    const double side = (qx - px) * (y - py) - (qy - py) * (x - px);
    return side >= 0 ? 1.0 : Inside(-side / std::hypot(qx - px, qy - py), 0.04);
}

double Snow(double u, double v) {
    double d = 1e9;
    for (int arm = 0; arm < 6; ++arm) {
        const double a = arm * kPi / 3;
        d = std::min(d, SegmentDistance(u, v, a, 0, 0.9));
        // Two branches on each arm.
        for (double at : {0.45, 0.7}) {
            const double bx = at * std::cos(a), by = at * std::sin(a);
            for (double turn : {-kPi / 4, kPi / 4})
                d = std::min(d, SegmentDistance(u - bx, v - by, a + turn, 0, 0.22));
        }
    }
    return Inside(d - 0.05, 0.04);
}

std::vector<Shape> ParticleShapes() {
    return {
        // pixel
        [](double u, double v) { return std::max(std::fabs(u), std::fabs(v)) < 0.0625 ? 1.0 : 0.0; },
        // disk
        [](double u, double v) { return Inside(Radius(u, v) - 0.97, 0.04); },
        // square
        [](double, double) { return 1.0; },
        // line
        [](double u, double v) {
            return Inside(std::fabs(v) - 0.08, 0.04) * std::min(1.0, (1 - std::fabs(u)) * 8);
        },
        // star
        Star,
        // circle
        [](double u, double v) { return Inside(std::fabs(Radius(u, v) - 0.9) - 0.05, 0.04); },
        // ring
        [](double u, double v) {
            const double d = (Radius(u, v) - 0.65) / 0.17;
            return std::exp(-d * d);
        },
        // sphere
        [](double u, double v) {
            const double r = Radius(u, v);
            return r < 1 ? std::sqrt(1 - r * r) : 0.0;
        },
        // flare
        [](double u, double v) {
            const double r = Radius(u, v);
            const double core = std::pow(std::max(0.0, 1 - r), 3);
            const double rays = std::exp(-std::fabs(v) * 24) * std::max(0.0, 1 - std::fabs(u)) +
                                std::exp(-std::fabs(u) * 24) * std::max(0.0, 1 - std::fabs(v));
            return core + 0.8 * rays;
        },
        // spark
        [](double u, double v) {
            const double r = Radius(u, v);
            const double straight = std::exp(-std::fabs(v) * 40) * std::max(0.0, 1 - std::fabs(u)) +
                                    std::exp(-std::fabs(u) * 40) * std::max(0.0, 1 - std::fabs(v));
            const double du = (u + v) / std::sqrt(2.0), dv = (u - v) / std::sqrt(2.0);
            const double diagonal = std::exp(-std::fabs(dv) * 40) * std::max(0.0, 0.6 - std::fabs(du)) +
                                    std::exp(-std::fabs(du) * 40) * std::max(0.0, 0.6 - std::fabs(dv));
            return straight + diagonal + std::pow(std::max(0.0, 1 - r * 4), 2);
        },
        // explosion
        [](double u, double v) {
            const double r = Radius(u, v);
            return std::max(0.0, 1 - r) * (0.4 + 1.6 * Fbm(u, v, 11)) * 1.2;
        },
        // cloud
        [](double u, double v) {
            const double r = Radius(u, v);
            return std::max(0.0, 1 - r * r) * (Fbm(u, v, 23) * 1.6 - 0.2);
        },
        // smoke
        [](double u, double v) {
            const double r = Radius(u, v);
            return std::max(0.0, 1 - r * r) * (Fbm(u * 0.8, v * 0.8, 37) * 1.1 - 0.15);
        },
        // snow
        Snow,
    };
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

Bytes PngImage(int width, int height, const std::vector<uint8_t>& alpha) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "make_builtin_images: libpng failed\n");
        std::exit(1);
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* t = &row[size_t(x) * 4];
            t[0] = t[1] = t[2] = 255;
            t[3] = alpha[size_t(y) * width + x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Table() {
    std::vector<Bytes> images;
    images.push_back(RawImage(kShapeSize, kShapeSize,
                              DrawAlpha(kShapeSize, kShapeSize, [](double, double) { return 1.0; })));
    for (const Shape& shape : ParticleShapes())
        images.push_back(RawImage(kShapeSize, kShapeSize, DrawAlpha(kShapeSize, kShapeSize, shape)));
    images.push_back(RawImage(256, 128, DrawAlpha(256, 128, [](double, double) { return 1.0; })));
    images.push_back(
        PngImage(kShapeSize, kShapeSize, DrawAlpha(kShapeSize, kShapeSize, [](double u, double v) {
                     const double r = Radius(u, v);
                     return r < 1 ? (1 - r * r) * (1 - r * r) : 0.0;
                 })));

    Bytes table;
    PutU32(table, static_cast<uint32_t>(images.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(images.size());
    for (const Bytes& image : images) {
        PutU32(table, static_cast<uint32_t>(image.size()));
        PutU32(table, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const Bytes& image : images) table.insert(table.end(), image.begin(), image.end());
    return table;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_builtin_images OUTPUT.cpp\n");
        return 1;
    }
    const Bytes table = Table();
    std::string text = "// Written by make_builtin_images at build time: the built-in image table.\n"
                       "#include <cstdint>\n\n"
                       "alignas(16) extern const uint8_t g_BuiltinImageTable[" +
                       std::to_string(table.size() + 1) + "] =\n";
    char escape[8];
    for (size_t i = 0; i < table.size(); ++i) {
        if (i % 64 == 0) text += i ? "\"\n    \"" : "    \"";
        std::snprintf(escape, sizeof escape, "\\x%02x", table[i]);
        text += escape;
    }
    text += "\";\nextern const uint32_t g_BuiltinImageTableSize = " + std::to_string(table.size()) + ";\n";
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_builtin_images: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
