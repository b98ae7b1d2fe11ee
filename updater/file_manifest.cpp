// File manifest, name check and exclude list.
#include "updater/file_manifest.h"

#include "core/library_code_notify.h"
#include "updater/http_data_processor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest accepted file size, 2^40 = 1099511627776 bytes.
const int64_t max_file_size = (int64_t)1 << 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Lower-case hex only; an upper-case digit fails the check.
bool is_hash_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Reports in two notices, the context first, then the offending line.
mzu_line_result syntax_error(const char *context, const char *what, const char *line) {
    library_code_notifyf(NOTIFY_FERR, SOURCE_VESK_UPDATER, "Syntax error in %s - %s for line:", context, what);
    library_code_notify(line, NOTIFY_FERR, SOURCE_VESK_UPDATER);
    return mzu_line_error;
}

// The updater's own files in the soundpack folder.
const char *const reserved_names[] = {"download.lck", "update_manifest.lst", "update_manifest.lst.tmp",
                                      "update_exclude.lst"};
// Its temporary folder.
const char *const reserved_folder = "tmp";

// Reads one line of any length; false at the end of the file.
bool read_line(FILE *f, std::string &line) {
    // A last line without a newline is still returned; an empty line inside the file returns true
    // with an empty string, e.g. "a\n\nb" yields "a", "", "b", then false.
    line.clear();
    int c;
    while ((c = getc_unlocked(f)) != EOF) {
        if (c == '\n')
            return true;
        line.push_back((char)c);
    }
    return !line.empty();
}

void strip_carriage_return(std::string &line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

} // namespace

mzu_line_result mzu_parse_manifest_line(const char *line, const char *context, mzu_manifest_entry &out) {
    // The line end, when still there, is not part of the name.
    const char *end = line + std::strlen(line);
    // Strips every trailing "\n" and "\r", so both line-end styles parse the same.
    while (end > line && (end[-1] == '\n' || end[-1] == '\r'))
        end--;
    const char *p = line;
    while (p < end && is_blank(*p))
        p++;
    // Blank lines and lines whose first non-blank is '#' hold no entry.
    if (p == end || *p == '#')
        return mzu_line_blank;
    const char *hash = p;
    while (p < end && !is_blank(*p))
        p++;
    size_t hash_len = (size_t)(p - hash);
    // Only the first ten characters must be hex digits; the rest of the field may be any non-blank
    // text, e.g. "0123456789XYZ" passes.
    bool hash_ok = hash_len >= 10;
    for (size_t i = 0; i < 10 && hash_ok; i++)
        hash_ok = is_hash_digit(hash[i]);
    // Reaching the end here means the line has a hash but no size.
    if (!hash_ok || p == end)
        return syntax_error(context, "bad or missing hash field", line);
    while (p < end && is_blank(*p))
        p++;
    if (p < end && *p == '+')
        p++;
    int64_t size = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++, digits++) {
        int d = *p - '0';
        // Checks size * 10 + d <= max_file_size before multiplying, so the sum cannot overflow;
        // setting digits to 0 turns the overflow into the size error.
        if (size > (max_file_size - d) / 10) {
            digits = 0;
            break;
        }
        size = size * 10 + d;
    }
    // The size must end at a blank or the line end, so "12ab" is refused.
    if (!digits || (p < end && !is_blank(*p)))
        return syntax_error(context, "bad or missing file size", line);
    while (p < end && is_blank(*p))
        p++;
    // The name is the rest of the line, inner and trailing blanks included.
    if (p == end)
        return syntax_error(context, "missing file name", line);
    // out is written only on success; on an error it keeps its previous contents.
    out.hash.assign(hash, hash_len);
    out.size = size;
    out.name.assign(p, (size_t)(end - p));
    return mzu_line_entry;
}

const char *mzu_manifest_name_refusal(const char *name) {
    if (!name || !*name)
        return "empty name";
    if (name[0] == '/')
        return "absolute path";
    for (const char *p = name; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c < 32 || c == 127)
            return "control character";
        if (c == '\\')
            return "backslash";
    }
    // Compared against the whole name, so only top-level files are reserved; "sub/download.lck"
    // passes.
    for (const char *reserved : reserved_names)
        if (std::strcmp(name, reserved) == 0)
            return "the updater's own file";
    const char *part = name;
    int index = 0;
    for (;;) {
        const char *end = std::strchr(part, '/');
        size_t n = end ? (size_t)(end - part) : std::strlen(part);
        // Catches "a//b" and a trailing slash such as "a/".
        if (n == 0)
            return "empty path part";
        if ((n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return "'.' or '..' in the path";
        // Only a first part followed by more path is refused: "tmp/x" is refused, while "tmp"
        // alone or "a/tmp/x" passes.
        if (index == 0 && end && n == std::strlen(reserved_folder) && std::strncmp(part, reserved_folder, n) == 0)
            return "the updater's temporary folder";
        if (!end)
            return nullptr;
        part = end + 1;
        index++;
    }
}

void mzu_file_manifest::clear() {
    // Null slots are entries already removed and freed.
    for (stored_entry *e : order)
        if (e) {
            map.remove(e->name.c_str());
            delete e;
        }
    order.clear();
}

int mzu_file_manifest::load(const char *path) {
    // Cleared first, so every failure leaves the manifest empty.
    clear();
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return -1;
    std::string line;
    mzu_manifest_entry entry;
    std::vector<mzu_manifest_entry> read;
    int ok = 1;
    while (ok && read_line(f, line)) {
        strip_carriage_return(line);
        // Measured after the carriage return is removed; a 6000-character line is an error, and
        // only its first 200 characters are logged.
        if ((int)line.size() > mzu_max_line) {
            syntax_error("file manifest", "line too long", line.substr(0, 200).c_str());
            ok = 0;
            break;
        }
        mzu_line_result r = mzu_parse_manifest_line(line.c_str(), "file manifest", entry);
        if (r == mzu_line_error)
            ok = 0;
        else if (r == mzu_line_entry) {
            // A refused name skips only that line; the rest of the file still loads.
            if (const char *why = mzu_manifest_name_refusal(entry.name.c_str()))
                library_code_notifyf(NOTIFY_FWARN, SOURCE_VESK_UPDATER,
                                     "Warning in mzu_file_manifest::load(), refusing file name '%s' (%s).",
                                     entry.name.c_str(), why);
            else
                read.push_back(entry);
        }
    }
    // The file lists the most recent first: added from its end, the order
    // survives a load and a save.
    for (auto it = read.rbegin(); ok && it != read.rend(); ++it)
        set(it->name.c_str(), it->hash.c_str(), it->size);
    std::fclose(f);
    // set() is never reached after an error, so this returns -1 with nothing added.
    if (!ok) {
        clear();
        return -1;
    }
    // Duplicate names collapse into one entry. For lines "A h1", "B", "A h2", reverse order adds A
    // (h2), then B, then updates A to h1: A keeps h1 in the oldest position, and the count is 2.
    return count();
}

int mzu_file_manifest::save_file(const char *path) const {
    std::string temp = std::string(path ? path : "") + ".tmp";
    // O_NOFOLLOW refuses a temporary path that is a symbolic link; a null path is reported as a
    // failure below.
    int fd = path ? ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644) : -1;
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0)
            ::close(fd);
        library_code_notifyf(NOTIFY_FERR, SOURCE_VESK_UPDATER,
                             "Error in mzu_file_manifest::save_file() - unable to save file '%s'.", path ? path : "");
        return 0;
    }
    bool ok = std::fputs("# This is an automatically generated file - do not modify\n"
                         "# It contains a list of the files currently managed by the\n"
                         "# updater.  Changing or deleting it may cause your next\n"
                         "# update to download far more things than it needs.\n\n",
                         f) >= 0;
    for (const mzu_manifest_entry *e : entries()) {
        // A short hash is only warned about; the entry is still written.
        if (e->hash.size() < 20)
            library_code_notifyf(NOTIFY_FWARN, SOURCE_VESK_UPDATER,
                                 "Error in mzu_file_manifest::save_file(), file '%s' had short hash len of %d.\n",
                                 e->name.c_str(), (int)e->hash.size());
        // The size is right-aligned in ten columns, e.g. 42 becomes eight spaces then "42"; the
        // parser skips the blanks when reading it back.
        if (std::fprintf(f, "%s %10lld %s\n", e->hash.c_str(), (long long)e->size, e->name.c_str()) < 0)
            ok = false;
    }
    // Each step runs even after an earlier one failed, so the file is always closed; fsync comes
    // before the rename so the new name points to data already on disk.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // On failure the temporary file is removed and the old manifest at path stays as it was.
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        library_code_notifyf(NOTIFY_FERR, SOURCE_VESK_UPDATER,
                             "Error in mzu_file_manifest::save_file() - unable to save file '%s'.", path);
        return 0;
    }
    return 1;
}

const mzu_manifest_entry *mzu_file_manifest::find(const char *name) const {
    return static_cast<const mzu_manifest_entry *>(map.find(name));
}

void mzu_file_manifest::set(const char *name, const char *hash, int64_t size) {
    // An existing name keeps its place in order; only a new name is appended as the most recent.
    stored_entry *e = static_cast<stored_entry *>(map.find(name));
    if (!e) {
        e = new stored_entry;
        e->name = name;
        // The slot in order, used by remove() to find the entry without searching.
        e->index = order.size();
        order.push_back(e);
        map.add(e, e->name.c_str());
    }
    e->hash = hash;
    e->size = size;
}

void mzu_file_manifest::remove(const char *name) {
    stored_entry *e = static_cast<stored_entry *>(map.remove(name));
    if (!e)
        return;
    // The slot is set to null rather than erased, so the other entries' indexes stay valid; order
    // only shrinks on clear().
    order[e->index] = nullptr;
    delete e;
}

std::vector<const mzu_manifest_entry *> mzu_file_manifest::entries() const {
    std::vector<const mzu_manifest_entry *> out;
    out.reserve(order.size());
    // Walks order backwards, so the newest entries come first and null slots are skipped.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it)
            out.push_back(*it);
    return out;
}

int mzu_exclude_list::load(const char *path) {
    // Cleared first, so a missing file leaves an empty list and returns 0.
    names.clear();
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    std::string line;
    while (read_line(f, line)) {
        strip_carriage_return(line);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Leading blanks are removed but trailing ones are kept, so "name " and "name" are
        // different entries.
        names.insert(line.substr(start));
    }
    std::fclose(f);
    return 1;
}
