// Every file the client rewrites survives being killed mid-save: a child
// process saves a file again and again, each version different throughout,
// and is killed (SIGKILL) at a random moment; the file on disk is then
// always one whole version, never a mixture or a cut copy. Each save also
// runs with the file size limit below the file's size (a full disk): it
// fails and the old version stays.
#include "config/character_config.h"
#include "config/character_config_file.h"
#include "config/system_config.h"
#include "tests/config/config_test_support.h"
#include "text/vesk_log_save.h"
#include "text/vesk_line_store.h"
#include "text/vesk_render_list.h"
#include "updater/file_manifest.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using config_test::read_file;

const int entries_per_version = 60;

// One kind of file: how to save version v, and which whole version the
// file on disk holds (-1 for none: damaged, mixed or missing).
struct saved_file {
    const char *name;
    std::function<bool(int version)> save;
    std::function<int()> version_on_disk;
};

std::string name_of(const char *stem, int version, int i) {
    return std::string(stem) + std::to_string(version) + "-" + std::to_string(i);
}

// Every setter of the system configuration saves the file at once: the
// version is the server's host and port, and sixty pinned keys make the
// file long.
bool system_config_save(int version) {
    vesk_client_system_config c;
    c.load_system_config_file("sable_rune.cfg");
    if (version == 0) {
        const std::string hex(64, 'a');
        for (int i = 0; i < entries_per_version; i++)
            c.set_pinned_server_key(name_of("h", 0, i).c_str(), 1000 + i, hex.c_str());
    }
    return c.set_server(("v" + std::to_string(version) + ".example").c_str(), 1000 + version % 60000) == 1 &&
           c.save_system_config_file() == 1;
}

int system_config_version() {
    vesk_client_system_config c;
    if (!c.load_system_config_file("sable_rune.cfg") || (int)c.pinned_server_keys().size() != entries_per_version)
        return -1;
    int version = std::atoi(c.server_host() + 1);
    bool whole = std::string(c.server_host()) == "v" + std::to_string(version) + ".example" &&
                 c.server_port() == 1000 + version % 60000;
    return whole ? version : -1;
}

character_config blank_character() {
    character_config c("Courier", 10, "Courier", 10);
    c.set_name("Keeper");
    return c;
}

bool character_config_save(int version) {
    character_config c = blank_character();
    for (int i = 0; i < entries_per_version; i++) {
        popup_geometry g;
        g.set_name(name_of("p", version, i).c_str());
        g.x = version;
        g.y = i;
        c.popups.add_back(g);
    }
    return c.save_config_xml() == 1;
}

int character_config_version() {
    character_config c = blank_character();
    if (load_character_config_file("Keeper", c) != 1)
        return -1;
    const auto &all = c.popups.all();
    if ((int)all.size() != entries_per_version)
        return -1;
    for (int i = 0; i < entries_per_version; i++)
        if (all[i].x != all[0].x || all[i].y != i || all[i].name != name_of("p", all[0].x, i))
            return -1;
    return all[0].x;
}

std::string log_line(int version, int i) {
    return "line " + std::to_string(version) + " " + std::to_string(i) + "\n";
}

bool log_save(int version) {
    vesk_line_store store;
    const vesk_render_list held;
    for (int i = 0; i < entries_per_version * 20; i++) {
        std::string line = log_line(version, i);
        store.append(line.data(), line.size(), 0xc0c0c0);
    }
    return save_log_file(log_source{store, held}, "saved_log.txt", log_format_text, 0) == 1;
}

int log_version() {
    std::string text = read_file("saved_log.txt");
    int version = std::atoi(text.c_str() + 5);
    std::string whole;
    for (int i = 0; i < entries_per_version * 20; i++)
        whole += log_line(version, i);
    return text == whole ? version : -1;
}

bool manifest_save(int version) {
    mzu_file_manifest m;
    const std::string hash(40, 'f');
    for (int i = 0; i < entries_per_version; i++)
        m.set(("sound" + std::to_string(i) + ".ogg").c_str(), hash.c_str(), version);
    return m.save_file("update_manifest.lst") == 1;
}

int manifest_version() {
    mzu_file_manifest m;
    if (m.load("update_manifest.lst") != entries_per_version)
        return -1;
    int64_t version = m.entries()[0]->size;
    for (const auto *e : m.entries())
        if (e->size != version)
            return -1;
    return (int)version;
}

class KillDuringSave : public config_test::temp_config_dir {
  protected:
    void SetUp() override {
        temp_config_dir::SetUp();
        ASSERT_EQ(::chdir(config.c_str()), 0);
        log_level = 0;
    }
    void TearDown() override {
        log_level = 1;
        temp_config_dir::TearDown();
    }

    // The child saves versions 1, 2, ... until it is killed.
    static pid_t start_saving(const saved_file &file) {
        pid_t child = ::fork();
        if (child == 0) {
            for (int v = 1;; v++)
                file.save(v);
        }
        return child;
    }

    // The child saves version `version` with the size limit below the file.
    static int save_on_a_full_disk(const saved_file &file, int version) {
        pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = {512, 512};
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::_exit(file.save(version) ? 0 : 3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(KillDuringSave, EveryFileIsAlwaysOneWholeVersion) {
    const saved_file files[] = {
        {"system configuration", system_config_save, system_config_version},
        {"character configuration and popup positions", character_config_save, character_config_version},
        {"saved log", log_save, log_version},
        {"soundpack manifest", manifest_save, manifest_version},
    };
    std::mt19937 random(20261214);
    for (const saved_file &file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(file.save(0));
        ASSERT_EQ(file.version_on_disk(), 0);
        int newest = 0, kills_after_a_save = 0;
        // A starved machine may kill every child before its first save ends:
        // more rounds then, until one kill falls after a save.
        for (int round = 0; round < 30 || (kills_after_a_save == 0 && round < 300); round++) {
            pid_t child = start_saving(file);
            ASSERT_GT(child, 0);
            ::usleep(std::uniform_int_distribution<int>(0, 30000)(random));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            int version = file.version_on_disk();
            ASSERT_GE(version, 0) << "round " << round << ": the file is not one whole version";
            kills_after_a_save += version > 0;
            newest = std::max(newest, version);
        }
        // The kills fell during the saving, not all before the first save.
        EXPECT_GT(kills_after_a_save, 0);
        int before = file.version_on_disk();
        EXPECT_EQ(save_on_a_full_disk(file, 999999), 3) << "a save beyond the size limit reported success";
        EXPECT_EQ(file.version_on_disk(), before);
        // And after all of it a save still works.
        EXPECT_TRUE(file.save(newest + 1));
        EXPECT_EQ(file.version_on_disk(), newest + 1);
    }
}

} // namespace
