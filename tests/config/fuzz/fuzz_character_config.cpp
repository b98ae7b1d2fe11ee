// Fuzz target: arbitrary bytes as the body of a character file's
// "single_config" element (keyed values, fonts, the popup list and the
// automation rules), read the way the loader reads it. What was read must
// survive a save: writing it, reading that back and writing again gives the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/character_config.h"
#include "config/xml_reader.h"
#include "config/xml_writer.h"
#include "core/log.h"

namespace {

class bytes_reader : public vesk_xml_reader {
  public:
    bytes_reader(const char *data, size_t size) : data(data), size(size) {}
    int read_byte() override { return at < size ? static_cast<unsigned char>(data[at++]) : -1; }

  private:
    const char *data;
    size_t size;
    size_t at = 0;
};

class string_writer : public vesk_xml_writer {
  public:
    int output(const char *text) override {
        out += text;
        return 1;
    }
    std::string out;
};

std::string saved(const character_config &c) {
    string_writer w;
    c.write_config_xml(w);
    if (w.failed())
        abort();
    return w.out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    log_level = 0;
    if (size > 60000)
        return 0;
    character_config first("Mono", 10, "Sans", 9);
    bytes_reader body(reinterpret_cast<const char *>(data), size);
    first.load_config_xml(body);
    for (const automation_rule &r : first.automation.all())
        if (r.pattern.empty() || r.pattern.size() > automation_rule::max_pattern ||
            r.action.size() > automation_rule::max_action || r.sound.size() > automation_rule::max_pattern)
            abort();
    const std::string once = saved(first);

    character_config second("Mono", 10, "Sans", 9);
    bytes_reader file(once.data(), once.size());
    char tag[64];
    if (!file.read_tag(tag, sizeof tag) || std::strcmp(tag, "single_config") != 0)
        abort();
    second.load_config_xml(file);
    if (saved(second) != once || second.automation.all().size() != first.automation.all().size())
        abort();
    return 0;
}
