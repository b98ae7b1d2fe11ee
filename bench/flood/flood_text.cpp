// Colouring of real game logs into server-style text.
#include "bench/flood/flood_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

const char flood_end_marker[] = "*** end of flood ***";

namespace {

// True only when stat succeeds and the path is a directory; stat follows symlinks.
int is_dir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int contains(const std::string &line, const char *word) { return line.find(word) != std::string::npos; }

// Tests run in order and the first match wins, so a line that is both a tell and a fight line gets
// the tell colour. Returns nullptr for lines left uncoloured.
const char *colour_for(const std::string &line) {
    // A prompt such as "300H 78V 11586978X 0C Exits:NESW>" is caught here, ahead of the Exits
    // test, which it would also match.
    if (contains(line, "H ") && contains(line, "V ") && !line.empty() && line.back() == '>')
        return "\x1b[32m"; // prompt gauges
    if (contains(line, "Exits:") || contains(line, "[Exits"))
        return "\x1b[1m\x1b[32m";
    if (contains(line, " tells ") || contains(line, " says '") || contains(line, " gossips") ||
        contains(line, " chats") || contains(line, " auctions"))
        return "\x1b[1m\x1b[36m";
    if (contains(line, " hits ") || contains(line, " misses ") || contains(line, " slashes ") ||
        contains(line, " pierces ") || contains(line, " massacres ") || contains(line, " dodges ") ||
        contains(line, " parries "))
        return "\x1b[1m\x1b[31m";
    if (contains(line, " is here") || contains(line, " are here") || contains(line, " stands here") ||
        contains(line, " rests here"))
        return "\x1b[33m";
    // A line under 50 characters that starts with a capital and does not end in '.' or a quote
    // counts as a title, for example "The Market Square".
    if (!line.empty() && line.size() < 50 && line.back() != '.' && line.back() != '\'' &&
        isupper((unsigned char)line[0]))
        return "\x1b[1m\x1b[34m"; // room titles and headings
    return nullptr;
}

// Paths of the .txt files in dir, sorted so the order does not depend on readdir; a missing
// directory gives none, and a file named just ".txt" fails the size > 4 test.
std::vector<std::string> corpus_files(const std::string &dir) {
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// 2000 rounds of seven lines covering the title, "here", tell, fight and prompt colours, plus one
// uncoloured description line.
std::string generated_log() {
    std::string s;
    for (int i = 0; i < 2000; i++) {
        s += "The Market Square\n";
        s += "Stalls crowd the square; merchants call out their wares to passers-by.\n";
        s += "A town guard stands here, watching the crowd.\n";
        s += "Mira tells your group 'round " + std::to_string(i) + "'\n";
        s += "You slashes a rat hard.\nA rat misses you with its bite.\n";
        // The gauge runs from 300 down to 251 over every 50 rounds, so the prompt text changes.
        s += std::to_string(300 - i % 50) + "H 78V 11586978X 0C Exits:NESW>\n";
    }
    return s;
}

} // namespace

std::string find_flood_corpus(const char *source_dir) {
    // Tries the corpus beside the source first, then one level higher; the first place that holds
    // any non-hidden folder wins.
    for (const char *up : {"/../shared/corpus", "/../../shared/corpus"}) {
        const std::string corpus = std::string(source_dir) + up;
        std::vector<std::string> folders;
        if (DIR *dir = opendir(corpus.c_str())) {
            while (dirent *entry = readdir(dir))
                if (entry->d_name[0] != '.' && is_dir(corpus + "/" + entry->d_name))
                    folders.push_back(corpus + "/" + entry->d_name);
            closedir(dir);
        }
        // The first folder by name, so every run reads the same logs.
        if (!folders.empty())
            return *std::min_element(folders.begin(), folders.end());
    }
    return "";
}

void colour_game_line(const std::string &line, std::string &out) {
    const char *colour = colour_for(line);
    if (colour)
        out += colour;
    // CR, NUL, BEL and 0xff bytes are dropped, so only the CRLF added at the end breaks the line.
    for (char c : line) {
        if (c == ';')
            out += ";;";
        else if (c != '\r' && c != '\0' && c != '\x07' && c != '\xff')
            out += c;
    }
    // Resetting after the text keeps a line's colour from spilling into the next one.
    if (colour)
        out += "\x1b[0m";
    out += "\r\n";
}

// Reads every log whole into memory first, then cycles through them line by line until the target
// is reached.
long build_flood_text(const std::string &corpus_dir, size_t target_bytes, std::string &out) {
    std::vector<std::string> logs;
    for (const std::string &file : corpus_files(corpus_dir)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        logs.push_back(text.str());
    }
    // A corpus_dir with no .txt files falls back to the generated log.
    if (logs.empty())
        logs.push_back(generated_log());
    out.clear();
    // Reserves 4 KiB past the target for the line that crosses it and for the marker.
    out.reserve(target_bytes + 4096);
    long lines = 0;
    // The outer loop repeats the logs as often as needed and the inner test stops mid-log at the
    // target: for example, 20 MiB built from about 3 MB of logs takes about seven passes.
    while (out.size() < target_bytes) {
        for (const std::string &log : logs) {
            std::istringstream in(log);
            std::string line;
            while (out.size() < target_bytes && std::getline(in, line)) {
                // getline keeps the CR of CRLF files. Removing it lets colour_for's line.back()
                // tests see the real last character.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                colour_game_line(line, out);
                lines++;
            }
        }
    }
    // A reset first, so the marker arrives uncoloured whatever came before it.
    out += "\x1b[0m";
    out += flood_end_marker;
    out += "\r\n";
    // The + 1 counts the marker line.
    return lines + 1;
}
