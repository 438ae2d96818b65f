// Writes the skeleton fuzzer's seed corpus: skeletons and atlases from the data-file writer's
// skeleton texts, each file an atlas text, a zero byte and a skeleton JSON text. Usage:
// skeleton_fuzz_seeds FOLDER.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "platform/skeleton_fixture.h"

namespace {

bool Write(const std::string& path, const std::string& atlas, const std::string& json) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::string bytes = atlas;
    bytes.push_back('\0');
    bytes += json;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skeleton_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    mkdir(root.c_str(), 0755);
    using namespace skeleton_test;
    const std::string arm = datafile::AtlasText(ArmAtlas());
    bool ok = Write(root + "/arm", arm, datafile::SkeletonJsonText(ArmSkeleton()));
    ok &=
        Write(root + "/every_kind", arm, datafile::SkeletonJsonText(WithEveryAttachmentKind(ArmSkeleton())));
    ok &= Write(root + "/small_tree", datafile::AtlasText(ManyBonesAtlas()),
                datafile::SkeletonJsonText(ManyBonesSkeleton(7, 5, 2)));
    return ok ? 0 : 1;
}
