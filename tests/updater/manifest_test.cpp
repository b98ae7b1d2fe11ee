// The manifest: line syntax, the name check, the local file (load, prune
// rules are in the run tests, save through a temporary file), the exclude
// list, and the server's gzip stream made by the real gzip program.
#include "tests/core/log_capture.h"
#include "tests/updater/updater_test_support.h"
#include "updater/file_manifest.h"
#include "updater/manifest_fetch.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Twenty lowercase hex characters, above the ten-character minimum for a hash.
const std::string hash20 = "0123456789abcdef0123";

} // namespace

// The accepted lines show that leading spaces and tabs, a '+' on the size, a name with spaces and
// a trailing CR LF are all allowed. The error lines cover a hash of nine characters or in
// uppercase, a missing size or name, trailing spaces standing in for a name, a non-digit, negative
// or overflowing size.
TEST(ManifestLine, SyntaxTable) {
    log_capture log(1);
    struct row {
        const char *line;
        mzu_line_result result;
        const char *hash, *name;
        int64_t size;
    } rows[] = {
        {"0123456789abcdef0123 1234 sounds/a b.ogg", mzu_line_entry, "0123456789abcdef0123", "sounds/a b.ogg", 1234},
        {" \t0123456789 +7\tx.ogg\r\n", mzu_line_entry, "0123456789", "x.ogg", 7},
        {"0123456789abcdef0123 0 empty.ogg\n", mzu_line_entry, "0123456789abcdef0123", "empty.ogg", 0},
        {"", mzu_line_blank, "", "", 0},
        {"   \r", mzu_line_blank, "", "", 0},
        {"  # comment 1 2", mzu_line_blank, "", "", 0},
        {"012345678 12 nine-digit-hash.ogg", mzu_line_error, "", "", 0},
        {"ABCDEF0123 12 upper.ogg", mzu_line_error, "", "", 0},
        {"0123456789abcdef", mzu_line_error, "", "", 0},
        {"0123456789abcdef 12", mzu_line_error, "", "", 0},
        {"0123456789abcdef 12   \r\n", mzu_line_error, "", "", 0},
        {"0123456789abcdef x12 a.ogg", mzu_line_error, "", "", 0},
        {"0123456789abcdef -5 a.ogg", mzu_line_error, "", "", 0},
        {"0123456789abcdef 99999999999999999999999 a.ogg", mzu_line_error, "", "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.line);
        mzu_manifest_entry e;
        EXPECT_EQ(mzu_parse_manifest_line(r.line, "file manifest", e), r.result);
        if (r.result == mzu_line_entry) {
            EXPECT_EQ(e.hash, r.hash);
            EXPECT_EQ(e.name, r.name);
            EXPECT_EQ(e.size, r.size);
        }
    }
    // Each error kind writes its own log line, naming the source passed as the second argument.
    EXPECT_TRUE(log.contains("Syntax error in file manifest - bad or missing hash field for line:"));
    EXPECT_TRUE(log.contains("Syntax error in file manifest - bad or missing file size for line:"));
    EXPECT_TRUE(log.contains("Syntax error in file manifest - missing file name for line:"));
}

// A name is refused for "..", an absolute path, ".", an empty component, a trailing slash, a
// backslash, a control character, an empty name, or a match with the updater's own files or
// anything under tmp/.
TEST(ManifestLine, NamesThatMayNotBeWritten) {
    const char *refused[] = {"../x.ogg",
                             "a/../../x.ogg",
                             "a/..",
                             "/etc/passwd",
                             "./a.ogg",
                             "a//b.ogg",
                             "a/",
                             "a\\..\\b.ogg",
                             "a\tb.ogg",
                             "a\x7f.ogg",
                             "download.lck",
                             "update_manifest.lst",
                             "update_manifest.lst.tmp",
                             "update_exclude.lst",
                             "tmp/update.tmp",
                             "tmp/x/y.ogg",
                             ""};
    for (const char *name : refused)
        EXPECT_NE(mzu_manifest_name_refusal(name), nullptr) << name;
    // Only whole components or whole names are refused. "..a.ogg", "x/tmp/y.ogg" and
    // "download.lck.ogg" all pass.
    const char *accepted[] = {"a.ogg",   "music/a b.ogg", "..a.ogg",         "a..b/c.ogg",
                              "tmp.ogg", "x/tmp/y.ogg",   "download.lck.ogg"};
    for (const char *name : accepted)
        EXPECT_EQ(mzu_manifest_name_refusal(name), nullptr) << name;
}

TEST(ManifestFile, SaveLoadOrderAndTemporaryFile) {
    log_capture log(1);
    temp_folder dir;
    mzu_file_manifest m;
    m.set("first.ogg", hash20.c_str(), 10);
    m.set("second dir/b.ogg", "0123456789", 2000000000);
    m.set("third.ogg", hash20.c_str(), 3);
    // Setting a name that already exists replaces its hash and size.
    m.set("first.ogg", "abcdefabcdefabcdefab", 11); // updated, keeps its place
    m.remove("third.ogg");
    std::string path = dir / "update_manifest.lst";
    ASSERT_EQ(m.save_file(path.c_str()), 1);
    EXPECT_FALSE(file_exists(path + ".tmp"));
    // After the header, each line holds the hash, a size right-aligned to ten places and the name.
    // "11" is padded with eight spaces, while 2000000000 fills all ten.
    EXPECT_EQ(read_file(path), "# This is an automatically generated file - do not modify\n"
                               "# It contains a list of the files currently managed by the\n"
                               "# updater.  Changing or deleting it may cause your next\n"
                               "# update to download far more things than it needs.\n\n"
                               "0123456789 2000000000 second dir/b.ogg\n"
                               "abcdefabcdefabcdefab         11 first.ogg\n");
    // A ten-character hash is saved, but it is logged as short.
    EXPECT_TRUE(log.contains("file 'second dir/b.ogg' had short hash len of 10."));
    mzu_file_manifest back;
    // load returns the number of entries read.
    EXPECT_EQ(back.load(path.c_str()), 2);
    ASSERT_NE(back.find("first.ogg"), nullptr);
    EXPECT_EQ(back.find("first.ogg")->size, 11);
    EXPECT_EQ(back.entries()[0]->name, "second dir/b.ogg");

    // A syntax error empties the manifest; refused names are left out.
    write_file(path, "0123456789 1 a.ogg\r\n0123456789 2 ../evil.ogg\r\n0123456789 3 b.ogg");
    EXPECT_EQ(back.load(path.c_str()), 2);
    EXPECT_EQ(back.find("../evil.ogg"), nullptr);
    ASSERT_NE(back.find("b.ogg"), nullptr); // last line without a line end
    // One five-character hash makes the whole load fail with -1 and leaves the manifest empty. A
    // missing file also gives -1.
    write_file(path, "0123456789 1 a.ogg\n01234 2 b.ogg\n");
    EXPECT_EQ(back.load(path.c_str()), -1);
    EXPECT_EQ(back.count(), 0);
    EXPECT_EQ(back.load((dir / "missing").c_str()), -1);

    // The old manifest stays whole when the new one cannot be written.
    write_file(path, "0123456789 1 a.ogg\n");
    // A directory at the temporary path makes the save fail, so the file already at path is never
    // touched.
    mkdir((path + ".tmp").c_str(), 0755);
    EXPECT_EQ(m.save_file(path.c_str()), 0);
    EXPECT_EQ(read_file(path), "0123456789 1 a.ogg\n");
    EXPECT_TRUE(log.contains("Error in mzu_file_manifest::save_file() - unable to save file '" + path + "'."));
}

TEST(ManifestFile, ExcludeList) {
    temp_folder dir;
    // The comment and the blank line are left out. Leading spaces and the CR are trimmed, and the
    // last line is read without a line end.
    write_file(dir / "ex", "# comment\n  skip me.ogg\r\n\nmusic/x.ogg");
    mzu_exclude_list ex;
    ASSERT_EQ(ex.load((dir / "ex").c_str()), 1);
    EXPECT_TRUE(ex.contains("skip me.ogg"));
    EXPECT_TRUE(ex.contains("music/x.ogg"));
    EXPECT_FALSE(ex.contains("# comment"));
    EXPECT_EQ(ex.size(), 2u);
    // A missing exclude file returns 0.
    EXPECT_EQ(ex.load((dir / "none").c_str()), 0);
}

namespace {

struct stream_result {
    int ok;
    std::vector<mzu_manifest_entry> entries;
};

// Feeds the compressed bytes in pieces of step and calls finish only if every feed succeeded.
// Entries are cleared on failure because the stream may already have added some before the error.
stream_result inflate_all(const std::string &compressed, size_t step) {
    stream_result r;
    mzu_manifest_stream s(r.entries);
    int fed = 1;
    for (size_t at = 0; at < compressed.size() && fed; at += step)
        fed = s.feed(compressed.data() + at, (int)std::min(step, compressed.size() - at));
    r.ok = fed && s.finish();
    if (!r.ok)
        r.entries.clear();
    return r;
}

} // namespace

TEST(ManifestStream, GzipFromTheRealProgram) {
    log_capture log(1);
    std::string crlf =
        "# server manifest\r\n0123456789abcdef0123 100 a.ogg\r\n0123456789abcdef0123 200 dir/b c.ogg\r\n";
    std::string no_final = "0123456789abcdef0123 100 a.ogg\n0123456789abcdef0123 200 last.ogg";
    std::string traversal = "0123456789abcdef0123 1 ../../outside.ogg\n0123456789abcdef0123 2 /abs.ogg\n"
                            "0123456789abcdef0123 3 tmp/update.tmp\n0123456789abcdef0123 4 ok.ogg\n";
    std::string bad = "0123456789abcdef0123 100 a.ogg\n012345678 200 nine.ogg\n";
    std::string gz_crlf = gzip_bytes(crlf), gz_no_final = gzip_bytes(no_final);
    struct row {
        const char *name;
        std::string compressed;
        int ok;
        std::vector<std::string> names;
    } rows[] = {
        {"CRLF", gz_crlf, 1, {"a.ogg", "dir/b c.ogg"}},
        {"no final line end", gz_no_final, 1, {"a.ogg", "last.ogg"}},
        {"traversal names left out", gzip_bytes(traversal), 1, {"ok.ogg"}},
        {"nine-character hash fails all", gzip_bytes(bad), 0, {}},
        {"two gzip members", gz_crlf + gz_no_final, 1, {"a.ogg", "dir/b c.ogg", "a.ogg", "last.ogg"}},
        {"truncated inside the data", gz_no_final.substr(0, gz_no_final.size() / 2), 0, {}},
        {"truncated before the trailer", gz_no_final.substr(0, gz_no_final.size() - 8), 0, {}},
        {"length field cut", gz_no_final.substr(0, gz_no_final.size() - 2), 0, {}},
        {"not compressed", no_final, 0, {}},
    };
    // A wrong checksum in the trailer.
    std::string bad_crc = gz_no_final;
    // A gzip trailer ends with a four-byte CRC-32 followed by a four-byte length. The byte six
    // from the end lies inside the CRC, so flipping it leaves only the checksum wrong.
    bad_crc[bad_crc.size() - 6] ^= 0x55;
    for (const row &r : rows) {
        // The step sizes are the whole input at once, one byte, and 13 bytes, so pieces end at
        // many points in the header, the data and the trailer.
        for (size_t step : {(size_t)100000, (size_t)1, (size_t)13}) {
            SCOPED_TRACE(std::string(r.name) + " step " + std::to_string(step));
            stream_result got = inflate_all(r.compressed, step);
            EXPECT_EQ(got.ok, r.ok);
            std::vector<std::string> names;
            for (const mzu_manifest_entry &e : got.entries)
                names.push_back(e.name);
            EXPECT_EQ(names, r.names);
        }
    }
    EXPECT_EQ(inflate_all(bad_crc, 7).ok, 0);
    // The refused names are logged, and both a bad inflate and a cut stream leave their own line.
    EXPECT_TRUE(log.contains("refusing file name '../../outside.ogg'"));
    EXPECT_TRUE(log.contains("ZLip inflate failed?"));
    EXPECT_TRUE(log.contains("compressed manifest cut short"));
}
