#include "io/zlib_stream.h"

#include <zlib.h>

bool ZlibStream_Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t limit) {
    out->clear();
    if (!data || size == 0) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    int status = Z_OK;
    uint8_t chunk[16384];
    while (status == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out->insert(out->end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (limit && out->size() >= limit) {
            out->resize(limit);
            status = Z_STREAM_END;
        }
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) break; // truncated
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}
