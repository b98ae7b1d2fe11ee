// How fast character configuration files load and save (temporary file,
// fsync, rename included), and how fast the XML reader walks one in memory.
#include "config/character_config.h"
#include "config/character_config_file.h"
#include "config/config_directory.h"
#include "core/log.h"
#include "core/vesk_time.h"
#include "config/xml_reader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Feeds the XML reader from a string in memory, so the parse figure includes no file I/O; it holds
// a reference, so the string must outlive the reader.
class memory_reader : public vesk_xml_reader {
  public:
    explicit memory_reader(const std::string &text) : text(text) {}
    // Returns each byte as 0..255, then -1 once the text is used up.
    int read_byte() override { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; }

  private:
    const std::string &text;
    size_t at = 0;
};

} // namespace

int main() {
    // mkdtemp replaces the XXXXXX in place and creates the directory, so the name must sit in a
    // writable array.
    char root[] = "/tmp/palvent_config_bench_XXXXXX";
    if (!::mkdtemp(root))
        return 1;
    ::setenv("XDG_CONFIG_HOME", root, 1);
    ::unsetenv("APPDATA");
    log_level = 0;
    // Set up only after the environment points at the temporary root, so the files land under
    // root/SableRune, which is the path read back below.
    if (!vesk_client_set_up_config_directory("SableRune"))
        return 1;

    character_config config("DejaVu Sans Mono", 12, "DejaVu Sans", 10);
    config.set_name("Bench");
    // Twenty named popups give the saved file some bulk.
    for (int i = 0; i < 20; i++) {
        popup_geometry p;
        p.set_name(("popup" + std::to_string(i)).c_str());
        config.popups.store(p);
    }
    const int saves = 50;
    int64_t start = vesk_time_us();
    for (int i = 0; i < saves; i++)
        config.save_config_xml();
    double save_us = static_cast<double>(vesk_time_us() - start) / saves;

    const int loads = 2000;
    start = vesk_time_us();
    for (int i = 0; i < loads; i++) {
        // A fresh config on each pass, so every load starts from the same defaults.
        character_config back("x", 10, "y", 10);
        load_character_config_file("Bench", back);
    }
    double load_us = static_cast<double>(vesk_time_us() - start) / loads;

    std::string path = std::string(root) + "/SableRune/char_configs/Bench.cfg";
    std::string text;
    // If the file cannot be opened, text stays empty and the parse figure comes out as 0 MB/s.
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    const int parses = 2000;
    start = vesk_time_us();
    for (int i = 0; i < parses; i++) {
        memory_reader reader(text);
        char tag[10000];
        // Each tag the reader finds starts a fresh config, which goes on reading from the same
        // reader.
        while (reader.read_tag(tag, sizeof tag)) {
            character_config back("x", 10, "y", 10);
            back.load_config_xml(reader);
        }
    }
    double seconds = static_cast<double>(vesk_time_us() - start) / 1e6;
    // Uses MB of 10^6 bytes: for example, a 20 000-byte file parsed 2000 times in 0.5 s gives 80
    // MB/s.
    double parse_mb_s = text.size() * static_cast<double>(parses) / seconds / 1e6;

    std::printf("char_config_save: %.0f us\n", save_us);
    std::printf("char_config_load: %.0f us\n", load_us);
    std::printf("char_config_file_size: %zu bytes\n", text.size());
    std::printf("xml_reader_parse: %.1f MB/s\n", parse_mb_s);
    std::string command = std::string("rm -rf '") + root + "'";
    // The exit status reports whether the temporary tree was removed.
    return std::system(command.c_str()) == 0 ? 0 : 1;
}
