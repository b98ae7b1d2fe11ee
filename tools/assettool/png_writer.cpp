// PNG encoding: signature, IHDR, one IDAT with filter 0 rows, IEND.
#include "png_writer.h"

#include <vector>
#include <zlib.h>

namespace {

// PNG stores integers big-endian, so the high byte goes first.
void put32(std::string &out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// The length counts only the data, while the CRC covers the type and the data, starting from
// zlib's crc32 seed 0.
void chunk(std::string &out, const char *type, const std::string &data) {
    put32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

} // namespace

std::string encode_png(const vesk_bitmap &image) {
    const int w = image.width(), h = image.height();
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr += char(8); // bit depth
    ihdr += char(6); // RGBA
    // Compression method, filter method and interlace are all 0.
    ihdr += std::string(3, '\0');
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; y++) {
        // Each row starts with filter type 0 (None), then RGBA bytes; the pixel's top byte, its
        // alpha, is written last.
        raw.push_back(0);
        for (int x = 0; x < w; x++) {
            const uint32_t p = image.pixel(x, y);
            raw.push_back((p >> 16) & 255);
            raw.push_back((p >> 8) & 255);
            raw.push_back(p & 255);
            raw.push_back(p >> 24);
        }
    }
    // The buffer is sized by compressBound(), then shrunk to what compress2() wrote at level 9.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef *>(&packed[0]), &packed_size, raw.data(), uLong(raw.size()), 9);
    packed.resize(packed_size);
    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}
