// Writes the image fuzzers' seed corpora: small images of every kind each decoder reads, encoded by
// the libraries themselves and by the data-file writer. Usage: image_fuzz_seeds FOLDER (one
// sub-folder per target: png, jpeg, gif, qiof, dds, and texture with all of them and "RAW " images).
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "datafile/qiof_encoder.h"
#include "gfx/image_fixtures.h"

namespace {

using fixtures::Bytes;

bool WriteOne(const std::string& folder, const std::string& name, const Bytes& bytes) {
    mkdir(folder.c_str(), 0755);
    FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return std::fclose(out) == 0;
}

// Into the decoder's folder and into the texture target's, which takes every kind.
bool Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
    const std::string texture = folder.substr(0, folder.rfind('/')) + "/texture";
    return WriteOne(folder, name, bytes) && WriteOne(texture, name, bytes);
}

// An engine "RAW " image: u32 width, height and kind (1: RGBA4 texels), then the texels.
Bytes Raw(uint32_t w, uint32_t h, uint32_t kind) {
    Bytes b(16 + size_t(w) * h * (kind == 1 ? 2 : 4), 0x5C);
    memcpy(b.data(), "RAW ", 4);
    memcpy(&b[4], &w, 4);
    memcpy(&b[8], &h, 4);
    memcpy(&b[12], &kind, 4);
    return b;
}

Bytes Dds(const char* fourCC, uint32_t dxgi) {
    Bytes b(148 + 16, 0x33);
    auto put = [&b](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    memcpy(b.data(), "DDS ", 4);
    put(4, 124);
    put(12, 4);
    put(16, 4);
    put(28, 1);
    put(76, 32);
    put(80, 4);
    memcpy(&b[84], fourCC, 4);
    put(128, dxgi);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    const Bytes random = fixtures::RandomImage(9, 7, 3);
    const Bytes smooth = fixtures::SmoothImage(16, 12);
    bool ok = true;

    ok &= Write(root + "/png", "rgba.png", fixtures::EncodePngRgba(9, 7, random));
    fixtures::PngLayout palette;
    palette.width = 4;
    palette.height = 2;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.bitDepth = 4;
    palette.samples = {0x01, 0x23, 0x32, 0x10};
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    palette.paletteAlpha = {0, 128};
    ok &= Write(root + "/png", "palette.png", fixtures::EncodePng(palette));
    fixtures::PngLayout grey;
    grey.width = 3;
    grey.height = 3;
    grey.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grey.bitDepth = 16;
    grey.samples.assign(3 * 3 * 4, 0x5A);
    grey.interlaced = true;
    ok &= Write(root + "/png", "grey16.png", fixtures::EncodePng(grey));

    Bytes rgb, luma;
    for (size_t i = 0; i < smooth.size(); i += 4) {
        rgb.insert(rgb.end(), {smooth[i], smooth[i + 1], smooth[i + 2]});
        luma.push_back(smooth[i]);
    }
    ok &= Write(root + "/jpeg", "colour.jpg", fixtures::EncodeJpeg(16, 12, 3, rgb, 80));
    ok &= Write(root + "/jpeg", "grey.jpg", fixtures::EncodeJpeg(16, 12, 1, luma, 80));

    fixtures::GifLayout gif;
    gif.screenWidth = 6;
    gif.screenHeight = 5;
    gif.globalMap = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    gif.localMap = {1, 1, 1, 2, 2, 2};
    gif.left = 1;
    gif.top = 1;
    gif.width = 4;
    gif.height = 3;
    gif.indices = {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0};
    gif.transparent = 1;
    ok &= Write(root + "/gif", "local.gif", fixtures::EncodeGif(gif));
    gif.localMap.clear();
    gif.indices = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 3, 3};
    ok &= Write(root + "/gif", "global.gif", fixtures::EncodeGif(gif));

    ok &= Write(root + "/qiof", "smooth.qiof", datafile::EncodeQIOF(smooth.data(), 16, 12));
    ok &= Write(root + "/qiof", "random.qiof", datafile::EncodeQIOF(random.data(), 9, 7));
    ok &= Write(root + "/qiof", "wrapped.qiof", datafile::EncodeQIOF(smooth.data(), 16, 12, true));

    ok &= Write(root + "/dds", "dxt5.dds", Dds("DXT5", 0));
    ok &= Write(root + "/dds", "dx10.dds", Dds("DX10", 98));
    ok &= Write(root + "/dds", "custom.dds", Dds("\xFF\xFF\xFF\xFF", 0));
    ok &= WriteOne(root + "/texture", "rgba8.raw", Raw(5, 3, 0));
    ok &= WriteOne(root + "/texture", "rgba4.raw", Raw(3, 5, 1));
    return ok ? 0 : 1;
}
