// Building the benchmark's input stream.
#include "game_stream.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Collects the lines of every file in dir whose name ends in ".txt", in readdir order, with a
// trailing CR dropped. A missing directory gives an empty list.
std::vector<std::string> corpus_lines(const std::string &dir) {
    std::vector<std::string> out;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return out;
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        // Requiring more than four characters keeps compare in range and skips a file named just
        // ".txt".
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
            names.push_back(dir + "/" + n);
    }
    closedir(d);
    for (const auto &name : names) {
        std::ifstream in(name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            // Binary reading keeps the CR of CRLF ends, and the stream adds its own CRLF later.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
    }
    return out;
}

// A fixed linear congruential generator seeded with 12345 makes the same lines on every run.
std::vector<std::string> generated_lines(long count) {
    static const char *words[] = {"the",   "orc",  "slashes", "you", "hard", "Exits:", "north", "a",     "gleaming",
                                  "sword", "lies", "here",    "You", "feel", "better", "group", "tells", "mana"};
    std::vector<std::string> out;
    unsigned s = 12345;
    for (long i = 0; i < count; i++) {
        std::string l;
        // Words are added until the line reaches 72 characters, so each line is at least that long
        // and ends with a space.
        while (l.size() < 72) {
            s = s * 1103515245u + 12345u;
            // The high bits choose among the 18 words, because the low bits of such a generator
            // repeat quickly.
            l += words[(s >> 16) % (sizeof words / sizeof *words)];
            l += ' ';
        }
        out.push_back(l);
    }
    return out;
}

// Colour of a line by its kind, as the game's server would send it.
const char *kind_colour(const std::string &l) {
    // The tests run in order and the first match wins, so a line with both "H " and "V " is a
    // prompt even if it also says "tells".
    if (l.find("H ") != std::string::npos && l.find("V ") != std::string::npos)
        return "\x1b[1m\x1b[33m"; // prompt gauges
    if (l.find("Exits") != std::string::npos)
        return "\x1b[36m";
    if (l.find("tells") != std::string::npos || l.find("says") != std::string::npos)
        return "\x1b[1m\x1b[35m";
    if (l.find("hit") != std::string::npos || l.find("slash") != std::string::npos)
        return "\x1b[31m";
    return "\x1b[0m";
}

} // namespace

game_stream make_game_stream(const std::string &corpus_dir, long lines) {
    game_stream g;
    std::vector<std::string> source = corpus_lines(corpus_dir);
    // Set before any generated fill, so it is true only when the corpus gave at least one line.
    g.from_corpus = !source.empty();
    if (source.empty())
        source = generated_lines(5000);
    static const char *cycle[] = {"\x1b[32m", "\x1b[37m", "\x1b[1m", "\x1b[22m", "\x1b[34m"};
    size_t at = 0;
    while (g.lines < lines) {
        // Taking at modulo the size repeats the source from its start when more lines are wanted.
        const std::string &l = source[at++ % source.size()];
        g.bytes += kind_colour(l);
        // Lines are cut into 15-character pieces with a code before each piece but the first. A
        // 40-character line gets cycle[1] before character 15 and cycle[2] before character 30.
        for (size_t i = 0; i < l.size(); i += 15) {
            if (i)
                g.bytes += cycle[(i / 15) % 5];
            // The count stops at the line's end, so the last piece may be shorter.
            g.bytes.append(l, i, 15);
        }
        g.bytes += "\r\n";
        g.lines++;
    }
    // The closing line is counted too, so lines ends one above the loop's total.
    g.bytes += "\x1b[0m-- end of stream --\r\n";
    g.lines++;
    return g;
}
