// Shared helpers of the RPC tests.
#include "rpc_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Paths are built from PALVENT_SOURCE_DIR, so the key files are found whatever directory the tests
// run from.
std::string key_path(const char *name) { return std::string(PALVENT_SOURCE_DIR) + "/tools/keys/" + name; }

// Fills the slot on the first call only, choosing the private or public loader by priv; later
// calls return the cached key without reading the file again.
static const vrk::key &load_once(std::unique_ptr<vrk::key> &slot, const char *name, bool priv) {
    if (!slot) {
        slot.reset(new vrk::key);
        std::string p = key_path(name);
        if (priv)
            vrk::load_private_key(*slot, p.c_str());
        else
            vrk::load_public_key(*slot, p.c_str());
    }
    return *slot;
}

const vrk::key &test_root_key() {
    // Each accessor has its own function-local static slot, so each key file is read at most once
    // per process and the returned reference stays valid until exit.
    static std::unique_ptr<vrk::key> k;
    return load_once(k, "test_root.pub", false);
}
const vrk::key &test_client_key() {
    static std::unique_ptr<vrk::key> k;
    return load_once(k, "test_client.key", true);
}
const vrk::key &test_server_key() {
    static std::unique_ptr<vrk::key> k;
    return load_once(k, "test_server.key", true);
}

int run_command(const std::string &command, std::string *output) {
    // Appending 2>&1 makes the shell send stderr into the same pipe, so output holds both streams
    // interleaved.
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::string out;
    char buf[4096];
    size_t n;
    // Reads to EOF in 4096-byte chunks before pclose waits for the command, so output of any
    // length is kept whole.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    if (output)
        *output = out;
    // A command ended by a signal gives -1, the same value as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temp_dir() {
    // mkdtemp rewrites the six X's in place, which is why the template is a writable array; if it
    // fails, the shared /tmp is returned instead.
    char tmpl[] = "/tmp/palvent_rpc_test_XXXXXX";
    char *d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

void write_file(const std::string &path, const std::string &data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

std::string read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Each byte becomes two uppercase hex digits, with one space between bytes: the bytes 0x0A 0x02
// give "0A 02", and empty input gives an empty string.
std::string hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The keys come from the cached accessors, so the pointers handed to the channel stay valid for
// the life of the process.
std::unique_ptr<vesk_rpc_channel_authenticated> client_channel() {
    return std::unique_ptr<vesk_rpc_channel_authenticated>(
        new vesk_rpc_channel_authenticated(&test_client_key(), &test_root_key(), vesk_rpc_channel_base::mode_client));
}

std::unique_ptr<vesk_rpc_channel_authenticated> server_channel() {
    return std::unique_ptr<vesk_rpc_channel_authenticated>(
        new vesk_rpc_channel_authenticated(&test_server_key(), &test_root_key(), vesk_rpc_channel_base::mode_server));
}
