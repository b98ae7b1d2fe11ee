/*
 * Loads and saves the system configuration file sable_rune.cfg inside the fixture's temporary
 * directory and checks each value through its getters. The golden file fixes the exact saved text,
 * so a save after a load must reproduce it byte for byte, and reformatted or CRLF copies must load
 * the same values. Setters write the file as soon as a value changes. Loading keeps defaults for
 * whatever damaged, foreign or truncated content it cannot read, and a failed save leaves the
 * previous file in place. The same object also serves as the peer trust store for pinned server
 * key fingerprints.
 */
#include "config/system_config.h"

#include "config_test_support.h"

#include <gtest/gtest.h>

namespace {

using config_test::file_exists;
using config_test::golden;
using config_test::read_file;
using config_test::write_file;

class SystemConfig : public config_test::temp_config_dir {
  protected:
    // Full path of the file that is loaded and saved under the bare name sable_rune.cfg, which the
    // configuration resolves inside config.
    std::string path() const { return config + "/sable_rune.cfg"; }

    // Loads text as "sable_rune.cfg" into a fresh configuration.
    int load_text(vesk_client_system_config &c, const std::string &text) {
        // Writes first so each load reads exactly this text, replacing whatever an earlier step
        // saved.
        write_file(path(), text);
        return c.load_system_config_file("sable_rune.cfg");
    }

    // Shared by the golden and the reformatted loads, so every variant must produce the same
    // values, including an empty tls_ca_file and a single pinned key stored under
    // game.example.org:4000.
    static void expect_golden_values(vesk_client_system_config &c) {
        EXPECT_STREQ(c.get_uuid(), "u7Rk2mPq0ZxW9aB3cD5eF1gH2");
        EXPECT_EQ(c.uuid_create_time(), 1700000000);
        EXPECT_STREQ(c.curr_config(), "Bilbo_the-2nd");
        EXPECT_EQ(c.system_audio_enable(), 0);
        EXPECT_EQ(c.system_music_enable(), 1);
        EXPECT_STREQ(c.server_host(), "game.example.org");
        EXPECT_EQ(c.server_port(), 4000);
        EXPECT_STREQ(c.web_site_host(), "www.example.org");
        EXPECT_STREQ(c.help_web_server_host(), "game.example.org") << "empty: the game server's host";
        EXPECT_STREQ(c.root_key_file(), "keys/root.pub");
        EXPECT_STREQ(c.client_key_file(), "/etc/palvent/client & key.der");
        EXPECT_STREQ(c.tls_ca_file(), "");
        EXPECT_STREQ(c.get_pinned_server_key("game.example.org", 4000),
                     "ab0440f17eb81aee750695778ca0f9283db9511554847b70987c6f1bc79e6e8b");
        EXPECT_EQ(c.pinned_server_keys().size(), 1u);
    }
};

TEST_F(SystemConfig, GoldenFileIsWellFormedAndRoundTrips) {
    // xmllint --noout returning 0 shows the golden file is itself well-formed before it is used as
    // the expected output.
    std::string golden_path = std::string(PALVENT_SOURCE_DIR) + "/tests/config/golden/sable_rune.cfg";
    ASSERT_EQ(config_test::xmllint_noout(golden_path), 0);
    vesk_client_system_config c;
    ASSERT_EQ(load_text(c, golden("sable_rune.cfg")), 1);
    expect_golden_values(c);
    ::unlink(path().c_str());
    // With the file removed just before, the save has to create it from memory alone, so the
    // comparison cannot pass on leftover bytes.
    ASSERT_EQ(c.save_system_config_file(), 1);
    // Byte equality fixes the writer's layout: indentation, element order and escaping must all
    // match the golden text.
    EXPECT_EQ(read_file(path()), golden("sable_rune.cfg"));
    EXPECT_EQ(config_test::xmllint_noout(path()), 0);
}

TEST_F(SystemConfig, ReindentedAndCrlfFilesLoadTheSameValues) {
    std::string golden_path = std::string(PALVENT_SOURCE_DIR) + "/tests/config/golden/sable_rune.cfg";
    std::string formatted = config_test::xmllint_format(golden_path);
    // xmllint --format turns the empty element into the self-closing form. This check proves the
    // variant really exercises that form.
    ASSERT_NE(formatted.find("<tls_ca_file/>"), std::string::npos) << formatted;
    struct variant {
        const char *name;
        std::string text;
    } variants[] = {
        {"xmllint --format", formatted},
        {"CRLF", config_test::to_crlf(golden("sable_rune.cfg"))},
        {"CRLF after --format", config_test::to_crlf(formatted)},
    };
    for (const variant &v : variants) {
        SCOPED_TRACE(v.name);
        vesk_client_system_config c;
        ASSERT_EQ(load_text(c, v.text), 1);
        expect_golden_values(c);
    }
}

TEST_F(SystemConfig, DefaultsWhenTheFileIsMissingAndNothingWritten) {
    vesk_client_system_config c;
    // 0 reports a missing file. The getters then hold the defaults, and loading alone creates
    // nothing.
    EXPECT_EQ(c.load_system_config_file("sable_rune.cfg"), 0);
    EXPECT_EQ(c.system_audio_enable(), 1);
    EXPECT_EQ(c.system_music_enable(), 1);
    EXPECT_STREQ(c.curr_config(), "");
    EXPECT_STREQ(c.server_host(), "localhost");
    EXPECT_EQ(c.server_port(), 3103);
    EXPECT_STREQ(c.root_key_file(), "");
    EXPECT_STREQ(c.client_key_file(), "");
    EXPECT_FALSE(file_exists(path()));
    // The first change writes the file under the name the load was given.
    c.set_system_music_enable(0);
    EXPECT_TRUE(file_exists(path()));
    EXPECT_EQ(config_test::xmllint_noout(path()), 0);
}

TEST_F(SystemConfig, DefaultUuidAlphabet) {
    vesk_client_system_config c;
    // Two hundred rounds give the random part many chances to show a forbidden letter or pair.
    for (int round = 0; round < 200; round++) {
        c.create_default_uuid();
        std::string uuid = c.get_uuid();
        // A default is DFLT plus twenty characters taken from the digits and the lowercase letters
        // other than h, j and s, and it never contains gg.
        ASSERT_EQ(uuid.size(), 24u);
        EXPECT_EQ(uuid.substr(0, 4), "DFLT");
        for (size_t i = 4; i < uuid.size(); i++) {
            char ch = uuid[i];
            EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z')) << uuid;
            EXPECT_TRUE(ch != 'h' && ch != 'j' && ch != 's') << uuid;
        }
        EXPECT_EQ(uuid.find("gg"), std::string::npos) << uuid;
    }
    // A generated default leaves the creation time at 0, unlike set_uuid.
    EXPECT_EQ(c.uuid_create_time(), 0);
}

TEST_F(SystemConfig, MissingUuidGetsADefaultInMemory) {
    vesk_client_system_config c;
    // A well-formed file with no uuid element still loads with 1, and a DFLT default fills the gap
    // in memory only.
    ASSERT_EQ(load_text(c, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n"
                           "  <system_audio_enable>0</system_audio_enable>\n</system_config_list>\n"),
              1);
    EXPECT_EQ(std::string(c.get_uuid()).substr(0, 4), "DFLT");
    EXPECT_EQ(c.system_audio_enable(), 0);
}

TEST_F(SystemConfig, LongCurrentConfigIsCut) {
    vesk_client_system_config c;
    std::string name(300, 'n');
    ASSERT_EQ(load_text(c, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list>\n  <curr_config>" +
                               name + "</curr_config>\n</system_config_list>\n"),
              1);
    // A 300-character name is kept as its first 255 characters rather than refused.
    EXPECT_EQ(std::string(c.curr_config()), name.substr(0, 255));
}

TEST_F(SystemConfig, BadHeaderGivesDefaults) {
    vesk_client_system_config c;
    // A declaration without encoding fails the header check, so the body is ignored: the load
    // returns 0 and audio stays at its default of 1.
    EXPECT_EQ(
        load_text(c, "<?xml version=\"1.0\"?>\n<system_config_list>\n  <system_audio_enable>0</system_audio_enable>\n"
                     "</system_config_list>\n"),
        0);
    EXPECT_EQ(c.system_audio_enable(), 1);
}

// Damaged or foreign content: every readable value still loads.
TEST_F(SystemConfig, DamagedAndUnknownElementsKeepLoading) {
    vesk_client_system_config c;
    ASSERT_EQ(
        load_text(c, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<stranger><x>1</x></stranger>\n"
                     "<system_config_list>\n"
                     "  <future_setting><deep>1</deep></future_setting>\n"
                     "  <system_audio_enable>zero</system_audio_enable>\n"
                     "  <curr_config>tab\there</curr_config>\n"
                     "  <server_host>bad host!</server_host>\n"
                     "  <server_port>70000</server_port>\n"
                     "  <web_site_host>x.org/?a=1</web_site_host>\n"
                     "  <system_music_enable>0</system_music_enable>\n"
                     "  <uuid>abc</uuid>\n"
                     "  <pinned_server_key_list>\n"
                     "    <pinned_server_key><host>h</host><port>1</port><sha256>short</sha256></pinned_server_key>\n"
                     "  </pinned_server_key_list>\n"
                     "</system_config_list>\n"),
        1);
    // Each refused value keeps its default: 'zero' is not a number, the tab and the space with '!'
    // fail the text checks, 70000 is above 65535, and the web host carries URL parts. The foreign
    // element before the root and the unknown nested one are skipped, and the music value after
    // them still loads.
    EXPECT_EQ(c.system_audio_enable(), 1);
    EXPECT_STREQ(c.curr_config(), "");
    EXPECT_STREQ(c.server_host(), "localhost");
    EXPECT_EQ(c.server_port(), 3103);
    EXPECT_STREQ(c.web_site_host(), "localhost");
    EXPECT_EQ(c.system_music_enable(), 0);
    // A three-character uuid is accepted as written, while the pin whose sha256 is short is
    // dropped.
    EXPECT_STREQ(c.get_uuid(), "abc");
    EXPECT_TRUE(c.pinned_server_keys().empty());
}

// The configuration is the trust store: a pin set through it is in the file
// at once, and a second load (the next run) has it.
TEST_F(SystemConfig, PinsSetThroughTheTrustStorePersist) {
    std::string fp(64, 'c');
    {
        vesk_client_system_config c;
        c.load_system_config_file("sable_rune.cfg");
        // The configuration is used through its vesk_peer_trust_store base. get_pin accepts a null
        // output pointer and returns 0 when no pin exists.
        vesk_peer_trust_store &store = c;
        EXPECT_EQ(store.get_pin("game.example", 3103, nullptr), 0);
        ASSERT_EQ(store.set_pin("game.example", 3103, fp.c_str()), 1);
    }
    // A separate object reads the file, so the pin it finds must have come from disk.
    vesk_client_system_config again;
    ASSERT_EQ(again.load_system_config_file("sable_rune.cfg"), 1);
    std::string hex;
    ASSERT_EQ(again.get_pin("game.example", 3103, &hex), 1);
    EXPECT_EQ(hex, fp);
    // Pins are keyed by host and port together, so another port finds nothing.
    EXPECT_EQ(again.get_pin("game.example", 3104, &hex), 0);
    EXPECT_EQ(config_test::xmllint_noout(config + "/sable_rune.cfg"), 0);
}

TEST_F(SystemConfig, SessionNameSavesOnlyOnChange) {
    vesk_client_system_config c;
    c.load_system_config_file("sable_rune.cfg");
    c.set_session_name("Frodo");
    // The first change saves the file with the name as a curr_config element.
    ASSERT_TRUE(file_exists(path()));
    EXPECT_NE(read_file(path()).find("  <curr_config>Frodo</curr_config>\n"), std::string::npos);
    ::unlink(path().c_str());
    // With the file removed, setting the same name again writes nothing, so only a change saves.
    c.set_session_name("Frodo");
    EXPECT_FALSE(file_exists(path()));
    // A null name is ignored. The empty name then clears the value, and no curr_config element
    // appears in what is read back.
    c.set_session_name(nullptr);
    EXPECT_STREQ(c.curr_config(), "Frodo");
    c.set_session_name("");
    EXPECT_STREQ(c.curr_config(), "");
    EXPECT_EQ(read_file(path()).find("curr_config"), std::string::npos);
}

TEST_F(SystemConfig, SetUuidStampsTheTimeAndSaves) {
    vesk_client_system_config c;
    c.load_system_config_file("sable_rune.cfg");
    c.set_uuid("server-given");
    EXPECT_STREQ(c.get_uuid(), "server-given");
    // set_uuid stamps the current time, which must lie after a fixed point in the past, and the
    // reload restores both values.
    EXPECT_GT(c.uuid_create_time(), 1600000000);
    vesk_client_system_config again;
    ASSERT_EQ(again.load_system_config_file("sable_rune.cfg"), 1);
    EXPECT_STREQ(again.get_uuid(), "server-given");
    EXPECT_EQ(again.uuid_create_time(), c.uuid_create_time());

    // 33 characters fit; a longer one is refused whole, never stored cut.
    const std::string longest(33, 'u');
    c.set_uuid(longest.c_str());
    EXPECT_EQ(c.get_uuid(), longest);
    // A 34-character uuid is refused, and the 33-character value stays both in memory and in the
    // file that third reads.
    c.set_uuid((longest + "X").c_str());
    EXPECT_EQ(c.get_uuid(), longest);
    vesk_client_system_config third;
    ASSERT_EQ(third.load_system_config_file("sable_rune.cfg"), 1);
    EXPECT_EQ(third.get_uuid(), longest);
}

TEST_F(SystemConfig, ConnectionSettingsSurviveSaves) {
    vesk_client_system_config c;
    c.load_system_config_file("sable_rune.cfg");
    // set_server returns 0 for a host with a space and for port 0, and 1 once both are valid.
    EXPECT_EQ(c.set_server("bad host", 10), 0);
    EXPECT_EQ(c.set_server("example.net", 0), 0);
    ASSERT_EQ(c.set_server("example.net", 5555), 1);
    c.set_root_key_file("root.der");
    c.set_tls_ca_file("/etc/ssl/ca.pem");
    std::string fp(64, 'A');
    // A fingerprint must be 64 hex characters, so 'xyz' is refused.
    EXPECT_EQ(c.set_pinned_server_key("example.net", 5555, "xyz"), 0);
    ASSERT_EQ(c.set_pinned_server_key("example.net", 5555, fp.c_str()), 1);
    ASSERT_EQ(c.set_pinned_server_key("other.net", 1, std::string(64, '0').c_str()), 1);
    // Removing an existing pin returns 1, and the reload confirms other.net:1 is gone.
    EXPECT_EQ(c.remove_pinned_server_key("other.net", 1), 1);
    c.set_pinned_server_key("third.net", 2, std::string(64, 'f').c_str());
    EXPECT_EQ(c.set_web_hosts("www.example.net", "evil.net/x?"), 0) << "a host name only, never URL parts";
    EXPECT_EQ(c.set_web_hosts("www.example.net\"", ""), 0);
    ASSERT_EQ(c.set_web_hosts("www.example.net", "help.example.net"), 1);
    // override_server changes the values seen in this run only. The reload below gets the saved
    // example.net:5555.
    c.override_server("override.example", 9);
    EXPECT_STREQ(c.server_host(), "override.example");
    EXPECT_EQ(c.server_port(), 9);

    vesk_client_system_config again;
    ASSERT_EQ(again.load_system_config_file("sable_rune.cfg"), 1);
    EXPECT_STREQ(again.server_host(), "example.net"); // the override was for one run
    EXPECT_EQ(again.server_port(), 5555);
    EXPECT_STREQ(again.web_site_host(), "www.example.net");
    EXPECT_STREQ(again.help_web_server_host(), "help.example.net");
    EXPECT_STREQ(again.root_key_file(), "root.der");
    // resolve_path joins a relative name to config, returns an absolute path unchanged, and
    // returns an empty name as empty.
    EXPECT_EQ(again.resolve_path(again.root_key_file()), config + "/root.der");
    EXPECT_EQ(again.resolve_path(again.tls_ca_file()), "/etc/ssl/ca.pem");
    EXPECT_EQ(again.resolve_path(again.client_key_file()), "");
    // The uppercase fingerprint set above reads back in lowercase.
    EXPECT_STREQ(again.get_pinned_server_key("example.net", 5555), std::string(64, 'a').c_str());
    EXPECT_EQ(again.get_pinned_server_key("other.net", 1), nullptr);
    EXPECT_EQ(again.get_pinned_server_key("example.net", 5556), nullptr);
    EXPECT_NE(again.get_pinned_server_key("third.net", 2), nullptr);
}

TEST_F(SystemConfig, FailedSaveKeepsTheOldFile) {
    vesk_client_system_config c;
    ASSERT_EQ(load_text(c, golden("sable_rune.cfg")), 1);
    std::string before = read_file(path());
    {
        // While this scoped limit is in place, saves cannot finish. After the block the limit is
        // gone, as the later successful save shows.
        config_test::file_size_limit full(64);
        EXPECT_EQ(c.save_system_config_file(), 0);
        c.set_system_audio_enable(1); // tries to save, fails the same way
    }
    // The earlier file is still byte-identical, so neither failed save replaced or cut it.
    EXPECT_EQ(read_file(path()), before);
    EXPECT_EQ(c.system_audio_enable(), 1); // the value stays in memory
    EXPECT_EQ(c.save_system_config_file(), 1);
    EXPECT_NE(read_file(path()).find("<system_audio_enable>1</system_audio_enable>"), std::string::npos);
}

// A file cut at any byte, or with any byte turned into a bracket, loads
// without harm; every value it still holds whole is read.
TEST_F(SystemConfig, TruncatedAndDamagedFilesLoadSafely) {
    std::string text = golden("sable_rune.cfg");
    // log_level 0 keeps the thousands of expected warnings out of the log; it is set back to 1 at
    // the end.
    log_level = 0;
    for (size_t cut = 0; cut <= text.size(); cut++) {
        vesk_client_system_config c;
        load_text(c, text.substr(0, cut));
        // Only a prefix holding the whole closing tag, which is 22 characters long, is sure to
        // carry the value. For example, if the tag begins at byte 300, every cut from 322 on must
        // read 0.
        if (cut >= text.find("</system_audio_enable>") + 22) {
            EXPECT_EQ(c.system_audio_enable(), 0) << cut;
        }
    }
    const char damage[] = {'<', '>', '/', '&', '\t'};
    // Every third byte is replaced by each of five troublesome characters. The only demand is that
    // loading finishes and some uuid is always available.
    for (size_t at = 0; at < text.size(); at += 3) {
        for (char d : damage) {
            std::string broken = text;
            broken[at] = d;
            vesk_client_system_config c;
            load_text(c, broken);
            EXPECT_NE(c.get_uuid(), nullptr);
        }
    }
    log_level = 1;
}

TEST_F(SystemConfig, SaveWithoutALoadedNameFails) {
    vesk_client_system_config c;
    // Without a prior load there is no file name to save under, so the save returns 0.
    EXPECT_EQ(c.save_system_config_file(), 0);
}

} // namespace
