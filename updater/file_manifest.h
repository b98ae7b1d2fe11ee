// The updater's file manifest: which files of the soundpack folder it manages,
// each with the server's hash text and size. One syntax for the local
// manifest and the server's; the local one is saved through a temporary file.
// Also the check of the names a manifest may hold, and the exclude list.
#pragma once

#include "core/vesk_void_pointer_map.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct mzu_manifest_entry {
    std::string name; // relative to the soundpack folder
    std::string hash; // at least ten lower-case hex digits, compared as text
    int64_t size = 0;
};

// Longest manifest line; a longer one is a syntax error, never cut.
const int mzu_max_line = 5999;

enum mzu_line_result { mzu_line_error = -1, mzu_line_blank = 0, mzu_line_entry = 1 };

// Parses one line (its line end, "\n" or "\r\n", already taken off or not).
// Syntax errors are reported with the context name and the line.
mzu_line_result mzu_parse_manifest_line(const char *line, const char *context, mzu_manifest_entry &out);

// Why a manifest name must not be written in the soundpack folder, or null
// when it may: empty, absolute, "." or ".." parts, empty parts, control
// characters, backslashes, or one of the updater's own files and folders.
const char *mzu_manifest_name_refusal(const char *name);

class mzu_file_manifest {
  public:
    mzu_file_manifest() = default;
    ~mzu_file_manifest() { clear(); }
    mzu_file_manifest(const mzu_file_manifest &) = delete;
    mzu_file_manifest &operator=(const mzu_file_manifest &) = delete;

    // Replaces the contents with the file's; the number of entries, or -1
    // (empty manifest) when it cannot be read or has a syntax error. Names
    // that may not be written are left out with a warning.
    int load(const char *path);
    // Writes path's temporary file (path + ".tmp"), then renames it over
    // path. 1, or 0 (reported) when anything failed.
    int save_file(const char *path) const;

    const mzu_manifest_entry *find(const char *name) const;
    // Updates the entry, or adds it as the most recent.
    void set(const char *name, const char *hash, int64_t size);
    void remove(const char *name);
    void clear();
    int count() const { return map.get_count(); }
    // Most recently added first.
    std::vector<const mzu_manifest_entry *> entries() const;

  private:
    struct stored_entry : mzu_manifest_entry {
        size_t index; // in order
    };
    // Oldest first; removed entries leave a null.
    std::vector<stored_entry *> order;
    vesk_void_pointer_map map;
};

// Names never to download: one per line, blanks in front ignored, empty and
// '#' lines skipped.
class mzu_exclude_list {
  public:
    // 1 when read, 0 when the file could not be opened.
    int load(const char *path);
    bool contains(const std::string &name) const { return names.count(name) != 0; }
    size_t size() const { return names.size(); }

  private:
    std::unordered_set<std::string> names;
};
