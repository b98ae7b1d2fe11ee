// palvent-keytool: makes a root key pair, and client or server key pairs
// signed by a root, in the key text forms the RPC handshake uses.
//
//   palvent-keytool root   --name NAME --id KEY_ID --out PREFIX [--bits N]
//       writes PREFIX.key (private key text) and PREFIX.pub (public key text)
//   palvent-keytool issue  --root ROOT.key --name NAME --id KEY_ID --out PREFIX [--bits N]
//       a new key pair signed by the root: PREFIX.key and PREFIX.pub
//   palvent-keytool verify --root ROOT.pub FILE
//       checks that FILE (public or private key text) carries the root's signature
//   palvent-keytool public FILE.key
//       prints the public key text of a private key text
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "rpc/vrk_key.h"

namespace {

struct options {
    const char *name = nullptr, *id = nullptr, *out = nullptr, *root = nullptr, *file = nullptr;
    int bits = 2048;
};

int usage() {
    std::fprintf(stderr,
                 "usage: palvent-keytool root   --name NAME --id KEY_ID --out PREFIX [--bits N]\n"
                 "       palvent-keytool issue  --root ROOT.key --name NAME --id KEY_ID --out PREFIX [--bits N]\n"
                 "       palvent-keytool verify --root ROOT.pub FILE\n"
                 "       palvent-keytool public FILE.key\n");
    return 2;
}

// Key texts are one line; fields are ':'-separated, so names must not hold one.
bool field_ok(const char *text) { return text && *text && !std::strpbrk(text, ":\n\r"); }

// Writes to a temporary name, then renames; private keys get mode 0600.
bool write_text(const std::string &path, const std::string &text, bool secret) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0)
        return false;
    std::string line = text + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == (ssize_t)line.size();
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        std::string check;
        ok = vrk::read_key_file(tmp.c_str(), check) && check == text;
    }
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool save_pair(const vrk::key &k, const char *prefix) {
    std::string priv, pub;
    if (!vrk::export_private_key_text(k, priv) || !vrk::export_public_key_text(k, pub))
        return false;
    std::string base(prefix);
    return write_text(base + ".key", priv, true) && write_text(base + ".pub", pub, false);
}

bool load_private(vrk::key &k, const char *path) { return vrk::load_private_key(k, path) == 1; }

int cmd_root(const options &o) {
    if (!field_ok(o.name) || !field_ok(o.id) || !o.out)
        return usage();
    vrk::key root;
    if (!vrk::generate(root, o.bits, o.name, o.id) || !save_pair(root, o.out)) {
        std::fprintf(stderr, "palvent-keytool: could not make the root key\n");
        return 1;
    }
    return 0;
}

int cmd_issue(const options &o) {
    if (!field_ok(o.name) || !field_ok(o.id) || !o.out || !o.root || !*o.root)
        return usage();
    vrk::key root, k;
    if (!load_private(root, o.root)) {
        std::fprintf(stderr, "palvent-keytool: cannot load root private key '%s'\n", o.root);
        return 1;
    }
    if (!vrk::generate(k, o.bits, o.name, o.id) || !vrk::add_signature(k, root) || !save_pair(k, o.out)) {
        std::fprintf(stderr, "palvent-keytool: could not make the key\n");
        return 1;
    }
    return 0;
}

int cmd_verify(const options &o) {
    if (!o.root || !*o.root || !o.file)
        return usage();
    vrk::key root, k;
    std::string text;
    if (!vrk::load_public_key(root, o.root)) {
        std::fprintf(stderr, "palvent-keytool: cannot load root public key '%s'\n", o.root);
        return 1;
    }
    if (!vrk::read_key_file(o.file, text) || !(vrk::import_public_key_text(k, text.c_str()) ||
                                               (k.clear(), vrk::import_private_key_text(k, text.c_str())))) {
        std::fprintf(stderr, "palvent-keytool: cannot load key '%s'\n", o.file);
        return 1;
    }
    bool ok = vrk::verify_signed_by(k, root);
    std::printf("%s: %s\n", o.file, ok ? "signed by root" : "NOT signed by root");
    return ok ? 0 : 1;
}

int cmd_public(const options &o) {
    vrk::key k;
    std::string pub;
    if (!o.file || !load_private(k, o.file) || !vrk::export_public_key_text(k, pub))
        return usage();
    std::printf("%s\n", pub.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    options o;
    for (int i = 2; i < argc; i++) {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(a, "--name") && v)
            o.name = argv[++i];
        else if (!std::strcmp(a, "--id") && v)
            o.id = argv[++i];
        else if (!std::strcmp(a, "--out") && v)
            o.out = argv[++i];
        else if (!std::strcmp(a, "--root") && v)
            o.root = argv[++i];
        else if (!std::strcmp(a, "--bits") && v)
            o.bits = std::atoi(argv[++i]);
        else if (a[0] != '-' && !o.file)
            o.file = a;
        else
            return usage();
    }
    if (o.bits < 1024 || o.bits > 8192)
        return usage();
    std::string cmd = argv[1];
    if (cmd == "root")
        return cmd_root(o);
    if (cmd == "issue")
        return cmd_issue(o);
    if (cmd == "verify")
        return cmd_verify(o);
    if (cmd == "public")
        return cmd_public(o);
    return usage();
}
