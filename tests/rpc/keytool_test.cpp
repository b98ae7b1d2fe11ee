// palvent-keytool makes keys that vrk and the openssl tool accept.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "core/vesk_base64.h"
#include "rpc/rpc_support.h"
#include "rpc/vrk_key.h"
#include "rpc_test_support.h"

namespace {

// The keytool binary is found in the build directory.
std::string keytool() { return std::string(PALVENT_BINARY_DIR) + "/palvent-keytool"; }

// A key issued by a fresh root verifies against that root (exit 0) and fails against the stock
// test root (exit 1). The private key file is written with mode 0600.
TEST(Keytool, RootIssueVerify) {
    std::string dir = temp_dir();
    ASSERT_EQ(0, run_command(keytool() + " root --name 'a root' --id r1 --out " + dir + "/root"));
    ASSERT_EQ(0,
              run_command(keytool() + " issue --root " + dir + "/root.key --name srv --id s1 --out " + dir + "/srv"));
    std::string out;
    EXPECT_EQ(0, run_command(keytool() + " verify --root " + dir + "/root.pub " + dir + "/srv.pub", &out)) << out;
    EXPECT_EQ(1,
              run_command(keytool() + " verify --root " + key_path("test_root.pub") + " " + dir + "/srv.pub", &out));

    struct stat st;
    ASSERT_EQ(0, stat((dir + "/srv.key").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    vrk::key root, srv, srv_pub;
    ASSERT_EQ(1, vrk::load_public_key(root, (dir + "/root.pub").c_str()));
    ASSERT_EQ(1, vrk::load_private_key(srv, (dir + "/srv.key").c_str()));
    ASSERT_EQ(1, vrk::load_public_key(srv_pub, (dir + "/srv.pub").c_str()));
    EXPECT_EQ("srv", srv.name);
    EXPECT_EQ(1, vrk::verify_signed_by(srv, root));
    EXPECT_EQ(1, vrk::same_public_key(srv, srv_pub));

    // The root's signature is an ordinary PKCS#1 v1.5 SHA-256 signature.
    std::string entry = srv_pub.signatures.at(0);
    std::string sig_b64 = entry.substr(entry.rfind(' ') + 1);
    std::vector<unsigned char> sig;
    ASSERT_EQ(1, vesk_base64_decode_strict(sig_b64, sig));
    write_file(dir + "/sig.bin", std::string(sig.begin(), sig.end()));
    write_file(dir + "/canonical.txt", vrk::canonical_text(srv_pub));
    std::string root_text = read_file(dir + "/root.pub");
    // The root's public key text is cut before its last ':', and then after the last remaining
    // ':', which leaves the base64 of the DER key.
    std::string b64 = root_text.substr(0, root_text.rfind(':'));
    b64 = b64.substr(b64.rfind(':') + 1);
    std::vector<unsigned char> der;
    ASSERT_EQ(1, vesk_base64_decode_strict(b64, der));
    write_file(dir + "/root.der", std::string(der.begin(), der.end()));
    // openssl reads the DER as a PKCS#1 RSAPublicKey and converts it to PEM for dgst. The
    // signature is then checked over canonical_text of the issued key.
    ASSERT_EQ(0, run_command("openssl rsa -RSAPublicKey_in -inform DER -in " + dir + "/root.der -pubout -out " + dir +
                             "/root.pem"));
    EXPECT_EQ(0, run_command("openssl dgst -sha256 -verify " + dir + "/root.pem -signature " + dir + "/sig.bin " +
                                 dir + "/canonical.txt",
                             &out))
        << out;
}

// Exit code 2 is for bad usage: a ':' in the name, issue without --root, or an unknown command. An
// unreadable root file gives 1.
TEST(Keytool, RefusesBadArguments) {
    std::string dir = temp_dir();
    EXPECT_EQ(2, run_command(keytool() + " root --name 'a:b' --id r1 --out " + dir + "/x"));
    EXPECT_EQ(2, run_command(keytool() + " issue --name n --id i --out " + dir + "/x"));
    EXPECT_EQ(2, run_command(keytool() + " frobnicate"));
    EXPECT_EQ(1, run_command(keytool() + " issue --root /nonexistent --name n --id i --out " + dir + "/x"));
}

TEST(Vrk, TamperedNameBreaksRootSignature) {
    std::string pub;
    ASSERT_EQ(1, vrk::export_public_key_text(test_server_key(), pub));
    vrk::key k;
    ASSERT_EQ(1, vrk::import_public_key_text(k, pub.c_str()));
    ASSERT_EQ(1, vrk::verify_signed_by(k, test_root_key()));
    // Changing one letter of the name breaks the root's signature, so the name is covered by it.
    k.name = "palvent test serveR";
    EXPECT_EQ(0, vrk::verify_signed_by(k, test_root_key()));
}

} // namespace
