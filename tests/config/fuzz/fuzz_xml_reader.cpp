// Fuzz target: arbitrary bytes through the configuration files' XML reader,
// driven the way the loaders drive it. The first byte picks the buffer size and
// how each element is read (text value, number, or skipped), so small buffers
// and every path get their share. Every tag and value handed back must end
// inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "config/xml_reader.h"

namespace {

class bytes_reader : public vesk_xml_reader {
  public:
    bytes_reader(const uint8_t *data, size_t size) : data(data), size(size) {}
    int read_byte() override { return at < size ? data[at++] : -1; }
    size_t consumed() const { return at; }

  private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

void check_text(const char *buffer, int capacity) {
    if (!std::memchr(buffer, 0, size_t(capacity)))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size < 1)
        return 0;
    const unsigned mode = data[0];
    const int capacity = 1 + (mode & 0x3f); // 1..64 bytes
    bytes_reader reader(data + 1, size - 1);

    std::string header(reinterpret_cast<const char *>(data + 1), size - 1);
    vesk_xml_reader::check_xml_header_string(header.c_str());

    char *tag = new char[capacity];
    char *value = new char[capacity];
    unsigned choice = mode >> 6;
    // Every round consumes at least one byte or ends the input, so the loop
    // is bounded by the input's length; the cap guards against a reader that
    // stops consuming.
    for (size_t rounds = 0; !reader.at_end() && rounds <= size + 2; rounds++) {
        std::memset(tag, 'x', size_t(capacity));
        if (reader.read_tag(tag, capacity)) {
            check_text(tag, capacity);
            std::memset(value, 'x', size_t(capacity));
            switch (choice++ % 4) {
            case 0:
                if (reader.read_data(value, capacity))
                    check_text(value, capacity);
                break;
            case 1: {
                int number = 0;
                reader.read_data(&number);
                break;
            }
            case 2:
                reader.skip_data();
                break;
            default: // descend: the next tag is read as a child
                break;
            }
        }
        if (rounds == size + 2)
            abort();
    }
    delete[] tag;
    delete[] value;
    return 0;
}
