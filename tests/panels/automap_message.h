// Builds automap map messages for the tests: every cell starts empty (links
// open, corners without a passage, rooms not shown), the test sets what it
// needs, text() writes the five sections line by line.
#pragma once

#include <string>

struct automap_message {
    char move = '@';
    std::string tail; // after the last line: the transition byte and anything else
    char ns[12][11];  // section 1: rows 0, 2, ..., 22; columns 1, 3, ..., 21
    char ew[11][12];  // section 2: rows 1, 3, ..., 21; columns 0, 2, ..., 22
    char low[12][12]; // section 2a
    char high[12][12];
    char rooms[11][44]; // section 3: four characters per room

    automap_message() {
        fill(&ns[0][0], sizeof ns, '@');
        fill(&ew[0][0], sizeof ew, '@');
        fill(&low[0][0], sizeof low, 'D'); // 4: no passage
        fill(&high[0][0], sizeof high, 'D');
        fill(&rooms[0][0], sizeof rooms, '@');
    }
    // Room at grid (x, y), both odd.
    automap_message &room(int x, int y, int terrain, int flags, int seed, int marks = 0) {
        char *r = &rooms[(y - 1) / 2][(x - 1) / 2 * 4];
        r[0] = char(64 + terrain);
        r[1] = char(64 + flags);
        r[2] = char(64 + seed);
        r[3] = char(64 + marks);
        return *this;
    }
    // Link at grid (x, y): north-south when x is odd, east-west when y is odd.
    automap_message &link(int x, int y, int value) {
        if (x & 1)
            ns[y / 2][x / 2] = char(64 + value);
        else
            ew[y / 2][x / 2] = char(64 + value);
        return *this;
    }
    automap_message &corner(int x, int y, int low_field, int high_field) {
        low[y / 2][x / 2] = char(64 + low_field);
        high[y / 2][x / 2] = char(64 + high_field);
        return *this;
    }
    std::string text() const {
        std::string out(1, move);
        section(out, &ns[0][0], 12, 11);
        section(out, &ew[0][0], 11, 12);
        section(out, &low[0][0], 12, 12);
        section(out, &high[0][0], 12, 12);
        section(out, &rooms[0][0], 11, 44);
        return out + tail;
    }

  private:
    static void fill(char *p, size_t n, char c) {
        for (size_t i = 0; i < n; i++)
            p[i] = c;
    }
    static void section(std::string &out, const char *rows, int lines, int width) {
        for (int i = 0; i < lines; i++) {
            out.append(rows + i * width, size_t(width));
            out += '\n';
        }
    }
};
