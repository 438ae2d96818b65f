// The skeleton reader: skeleton data from its JSON text (schema in README.md), attachments on the
// regions of an atlas. Any malformed or inconsistent text (a bone, slot, event or region that does
// not exist, a parent after its child, mesh indices past its vertices, keys out of order, numbers
// that are not finite) gives no data and a message saying what and where.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace skel {

class Atlas;
class SkeletonData;

class SkeletonJson {
public:
    explicit SkeletonJson(Atlas* atlas) : atlas_(atlas) {}

    std::unique_ptr<SkeletonData> ReadSkeletonData(const char* text, size_t length);
    // Why the last read failed ("" after a success).
    const std::string& Error() const { return error_; }

private:
    Atlas* atlas_;
    std::string error_;
};

} // namespace skel
