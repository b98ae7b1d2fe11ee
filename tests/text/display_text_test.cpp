// The displays' one text encoding: UTF-8 in, 8-bit stored, UTF-8 out.
#include "text/clipboard_policy.h"
#include "text/display_text.h"

#include <gtest/gtest.h>

namespace {

// Each row is converted from UTF-8 into the stored 8-bit form and then back again; the round trip
// must reproduce the stored bytes unchanged, so a copy holds exactly the characters the screen
// shows.
TEST(DisplayText, ClientMessagesAndCopies) {
    struct row {
        const char *name, *utf8, *stored;
    } rows[] = {
        {"ASCII stays", "look north\n", "look north\n"},
        {"a letter with an accent", "caf\xC3\xA9", "cafe"},
        {"the euro sign",
         "\xE2\x82\xAC"
         "5",
         "EU5"},
        {"curly quotes and a dash", "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x93", "\"hi\" -"},
        {"a script without transliteration", "\xCE\xA9", "."},
        {"a file name",
         "/tmp/\xC3\xBC"
         "ber.html",
         "/tmp/uber.html"},
    };
    for (const row &r : rows) {
        // The length is taken from a std::string built from the literal, so each input ends at its
        // terminating zero.
        const std::string stored = display_text_from_utf8(r.utf8, std::string(r.utf8).size());
        EXPECT_EQ(stored, r.stored) << r.name;
        EXPECT_EQ(display_text_to_utf8(stored), r.stored) << r.name << ": copied as shown";
    }
    // A byte from 128 shows as "." and copies as one: never half a character.
    EXPECT_EQ(display_text_to_utf8(std::string("caf\xC3\xA9 \x80")), "caf.. .");
}

// A row's busy_tries is the number of refusals before the fake open succeeds; 4 refusals mean 5
// attempts and 4 sleeps of 10 ms, since no sleep follows the successful one, while 300 or more
// refusals fail after 300 attempts and 299 sleeps.
TEST(ClipboardPolicy, RetriesThreeHundredTimesTenMillisecondsApart) {
    struct row {
        int busy_tries; // how often the clipboard refuses before it opens
        bool opened;
        int sleeps;
    } rows[] = {{0, true, 0}, {4, true, 4}, {299, true, 299}, {300, false, 299}, {100000, false, 299}};
    for (const row &r : rows) {
        int tries = 0, sleeps = 0, slept_ms = 0;
        const bool opened = open_clipboard_with_retries([&] { return tries++ >= r.busy_tries; },
                                                        [&](int ms) { sleeps++, slept_ms += ms; });
        EXPECT_EQ(opened, r.opened) << r.busy_tries;
        EXPECT_EQ(sleeps, r.sleeps) << r.busy_tries;
        EXPECT_EQ(slept_ms, r.sleeps * 10) << r.busy_tries;
        // However long the clipboard stays busy, the fake open is never called more than 300
        // times.
        EXPECT_LE(tries, 300) << r.busy_tries;
    }
}

} // namespace
