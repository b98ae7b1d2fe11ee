// Key texts, signatures and the root check, against the openssl tool.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vesk_base64.h"
#include "rpc/rpc_support.h"
#include "rpc/vrk_key.h"
#include "rpc_test_support.h"

namespace {

// Each test gets a fresh 2048-bit RSA key made by the openssl tool in its own temporary directory,
// saved in the several encodings the tests compare against. The key texts are built from these
// files, and the tool checks what the vrk code signs.
class VrkOpenssl : public ::testing::Test {
  protected:
    // A nonzero exit from any command is a fatal failure in SetUp, so gtest skips the test body
    // rather than running it against files that are missing.
    void SetUp() override {
        dir = temp_dir();
        ASSERT_EQ(0, run_command("openssl genrsa -out " + dir + "/k.pem 2048"));
        // PKCS#1 DER of both halves, as the key texts carry them.
        ASSERT_EQ(
            0, run_command("openssl rsa -in " + dir + "/k.pem -traditional -outform DER -out " + dir + "/priv.der"));
        // -RSAPublicKey_out writes the bare PKCS#1 public key that the key texts carry, unlike
        // -pubout below, which writes the SubjectPublicKeyInfo PEM that openssl dgst -verify
        // reads.
        ASSERT_EQ(0, run_command("openssl rsa -in " + dir + "/k.pem -RSAPublicKey_out -outform DER -out " + dir +
                                 "/pub.der"));
        ASSERT_EQ(0, run_command("openssl rsa -in " + dir + "/k.pem -pubout -out " + dir + "/pub.pem"));
    }
    // Reads one of the fixture's files and base64-encodes its raw bytes, which is the form the key
    // field of a key text takes.
    std::string b64_file(const std::string &name) {
        std::string der = read_file(dir + "/" + name);
        return vesk_base64_encode(reinterpret_cast<const unsigned char *>(der.data()), der.size());
    }
    std::string dir;
};

// The texts are colon-separated: version 0, name, key id, base64 DER, and then lists. The
// expectations show that the entries before the empty field become signatures and the entries
// after it become second_list.
TEST_F(VrkOpenssl, KeyTextsFromOpensslLoad) {
    vrk::key priv, pub;
    std::string priv_text = "0:made by openssl:oss_1:" + b64_file("priv.der") + ":signer 0 AAAA::extra:";
    std::string pub_text = "0:made by openssl:oss_1:" + b64_file("pub.der") + ":";
    ASSERT_EQ(1, vrk::import_private_key_text(priv, priv_text.c_str()));
    ASSERT_EQ(1, vrk::import_public_key_text(pub, pub_text.c_str()));
    EXPECT_EQ("made by openssl", priv.name);
    EXPECT_EQ("oss_1", priv.key_id);
    EXPECT_EQ(std::vector<std::string>{"signer 0 AAAA"}, priv.signatures);
    EXPECT_EQ(std::vector<std::string>{"extra"}, priv.second_list);
    EXPECT_TRUE(priv.has_private);
    EXPECT_FALSE(pub.has_private);
    // The private text and the public text were made from the same openssl key, so the two must
    // carry the same public half.
    EXPECT_EQ(1, vrk::same_public_key(priv, pub));
    std::string written;
    ASSERT_EQ(1, vrk::export_public_key_text(pub, written));
    // The export writes the fields in the same order, with the same base64 of the same DER, so a
    // text that was read in comes back out byte for byte.
    EXPECT_EQ(pub_text, written);
}

TEST_F(VrkOpenssl, SignatureVerifiesWithOpensslAndBack) {
    vrk::key priv, pub;
    ASSERT_EQ(1, vrk::import_private_key_text(priv, ("0:n:i:" + b64_file("priv.der") + ":").c_str()));
    ASSERT_EQ(1, vrk::import_public_key_text(pub, ("0:n:i:" + b64_file("pub.der") + ":").c_str()));
    const char *text = "0123456789abcdef";
    std::string sig;
    // sign_text returns base64. The strict decode turns it into the raw bytes that openssl dgst
    // expects in a signature file.
    ASSERT_EQ(1, vrk::sign_text(priv, text, sig));
    std::vector<unsigned char> raw;
    ASSERT_EQ(1, vesk_base64_decode_strict(sig, raw));
    write_file(dir + "/data.txt", text);
    write_file(dir + "/sig.bin", std::string(raw.begin(), raw.end()));
    std::string out;
    // openssl dgst -verify exits 0 only when the SHA-256 signature checks out against the PEM
    // public key. The tool's output is printed if it fails.
    EXPECT_EQ(0, run_command("openssl dgst -sha256 -verify " + dir + "/pub.pem -signature " + dir + "/sig.bin " +
                                 dir + "/data.txt",
                             &out))
        << out;

    // The other direction: the tool signs with the PEM private key, and verify_text_signature has
    // to accept that signature once it is base64-encoded.
    ASSERT_EQ(0, run_command("openssl dgst -sha256 -sign " + dir + "/k.pem -out " + dir + "/osig.bin " + dir +
                             "/data.txt"));
    std::string osig = read_file(dir + "/osig.bin");
    std::string osig_b64 = vesk_base64_encode(reinterpret_cast<const unsigned char *>(osig.data()), osig.size());
    EXPECT_EQ(1, vrk::verify_text_signature(pub, text, osig_b64.c_str()));
    // A text that differs only in its last character yields 0, a plain refusal, and not an error
    // value.
    EXPECT_EQ(0, vrk::verify_text_signature(pub, "0123456789abcdeg", osig_b64.c_str()));
    EXPECT_EQ(0, vrk::verify_text_signature(pub, text, (osig_b64 + "AAAA").c_str())); // longer than the modulus
}

// The shared test keys were signed by the test root, and a root made fresh under the same key_id
// still has to fail. The check therefore rests on the signature, not on the id alone.
TEST(Vrk, TestKeysCarryRootSignature) {
    EXPECT_EQ(1, vrk::verify_signed_by(test_client_key(), test_root_key()));
    EXPECT_EQ(1, vrk::verify_signed_by(test_server_key(), test_root_key()));
    vrk::key foreign_root;
    ASSERT_EQ(1, vrk::generate(foreign_root, 1024, "other", test_root_key().key_id.c_str()));
    EXPECT_EQ(0, vrk::verify_signed_by(test_server_key(), foreign_root)); // same id, other key
}

// Signature entries have the form "id version signature". The test takes the signature as the part
// after the last space and then breaks one field at a time.
TEST(Vrk, RootCheckFaults) {
    vrk::key subject, root;
    ASSERT_EQ(1, vrk::generate(root, 1024, "r", "root_id"));
    ASSERT_EQ(1, vrk::generate(subject, 1024, "s", "s_id"));
    // A freshly generated key carries no signature entries, so the check has nothing to accept.
    EXPECT_EQ(0, vrk::verify_signed_by(subject, root)); // no entries
    ASSERT_EQ(1, vrk::add_signature(subject, root));
    EXPECT_EQ(1, vrk::verify_signed_by(subject, root));
    std::string good = subject.signatures[0];
    std::string sig = good.substr(good.rfind(' ') + 1);
    // Each entry is refused on its own: version 1, a version that is not a number, a missing
    // signature, a missing version and signature, another signer's id, and a signature that does
    // not match.
    const std::vector<std::string> bad_entries = {"root_id 1 " + sig, "root_id x " + sig,  "root_id 0",
                                                  "root_id",          "other_id 0 " + sig, "root_id 0 AAAA"};
    for (const std::string &entry : bad_entries) {
        subject.signatures = {entry};
        EXPECT_EQ(0, vrk::verify_signed_by(subject, root)) << entry;
    }
    // Only the first entry by the root counts.
    subject.signatures = {"root_id 0 AAAA", good};
    // An entry by root_id that fails stops the check, even though a good entry follows it.
    EXPECT_EQ(0, vrk::verify_signed_by(subject, root));
    subject.signatures = {"other 0 AAAA", good};
    // An entry under another id is skipped, and the check goes on to the good entry.
    EXPECT_EQ(1, vrk::verify_signed_by(subject, root));
}

TEST(Vrk, MalformedKeyTextsAreRefused) {
    std::string pub;
    ASSERT_EQ(1, vrk::export_public_key_text(test_server_key(), pub));
    // Refused texts: empty, a version that is not 0, too few fields, an empty key field, text that
    // is not base64, DER that is no key, and a negative version.
    const std::vector<std::string> texts = {
        "",
        "x:n:i:AAAA:",
        "1:n:i:AAAA:",
        "0",
        "0:name",
        "0:name:id",
        "0:name:id::",
        "0:name:id:!!!!:",
        "0:name:id:AAAA:", // decodes, but is no key
        "-1:n:i:AAAA:",
    };
    for (const std::string &t : texts) {
        vrk::key k;
        EXPECT_EQ(0, vrk::import_public_key_text(k, t.c_str())) << t;
        // A refused import must also leave the key not loaded, so that a later import into it is
        // not blocked.
        EXPECT_FALSE(k.loaded) << t;
    }
    vrk::key k;
    // A null text is refused and returns 0.
    EXPECT_EQ(0, vrk::import_public_key_text(k, nullptr));
    // A private key text is not a public key text, and the reverse.
    std::string priv;
    ASSERT_EQ(1, vrk::export_private_key_text(test_client_key(), priv));
    vrk::key a, b;
    // Each import refuses the other kind's text, so a private text cannot load as a public key,
    // and the reverse.
    EXPECT_EQ(0, vrk::import_public_key_text(a, priv.c_str()));
    EXPECT_EQ(0, vrk::import_private_key_text(b, pub.c_str()));
}

TEST(Vrk, LoadedKeyRefusesSecondImport) {
    vrk::key k;
    std::string pub;
    ASSERT_EQ(1, vrk::export_public_key_text(test_server_key(), pub));
    ASSERT_EQ(1, vrk::import_public_key_text(k, pub.c_str()));
    // An import into a key that is already loaded is refused, even when it gets the same text
    // again.
    EXPECT_EQ(0, vrk::import_public_key_text(k, pub.c_str()));
}

TEST(Vrk, BuiltinMaterialIsTheTestKeys) {
    vrk::key root, client;
    // A null path for the public key and an empty path for the private key load the built-in
    // material. The expectations below show that this material is the test root and the test
    // client key.
    ASSERT_EQ(1, vrk::load_public_key(root, nullptr));
    ASSERT_EQ(1, vrk::load_private_key(client, ""));
    EXPECT_EQ(1, vrk::same_public_key(root, test_root_key()));
    EXPECT_EQ(1, vrk::same_public_key(client, test_client_key()));
    EXPECT_EQ(1, vrk::verify_signed_by(client, root));
    vrk::key missing;
    // A path that does not exist is refused and returns 0.
    EXPECT_EQ(0, vrk::load_public_key(missing, "/nonexistent/root.pub"));
}

TEST(Vrk, PrivateTextRoundTrips) {
    std::string text, again;
    // A private text read back and written again must come out byte for byte, which proves the
    // whole round trip through the key.
    ASSERT_EQ(1, vrk::export_private_key_text(test_client_key(), text));
    vrk::key k;
    ASSERT_EQ(1, vrk::import_private_key_text(k, text.c_str()));
    ASSERT_EQ(1, vrk::export_private_key_text(k, again));
    EXPECT_EQ(text, again);
}

// The public key text of the modulus factor * (a new prime of prime_bits
// bits) with the exponent 65537.
std::string public_text_of_modulus(unsigned long factor, int prime_bits) {
    // n starts as a random prime of prime_bits bits and is then multiplied by factor, so a factor
    // of 1 leaves the modulus prime. For example, 757 times a 1014-bit prime gives a modulus of
    // about 1024 bits.
    BIGNUM *n = BN_new(), *e = BN_new();
    std::string text;
    if (BN_generate_prime_ex(n, prime_bits, 0, nullptr, nullptr, nullptr) && BN_mul_word(n, factor) &&
        BN_set_word(e, 65537)) {
        OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
        OSSL_PARAM_BLD_push_BN(build, "n", n);
        OSSL_PARAM_BLD_push_BN(build, "e", e);
        OSSL_PARAM *params = OSSL_PARAM_BLD_to_param(build);
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        EVP_PKEY *pk = nullptr;
        unsigned char *der = nullptr;
        int length = 0;
        // i2d_PublicKey writes an RSA key as PKCS#1 RSAPublicKey DER, which matches the key field
        // of a key text. Any failure leaves the text empty, and the callers assert that it is not
        // empty.
        if (params && ctx && EVP_PKEY_fromdata_init(ctx) == 1 &&
            EVP_PKEY_fromdata(ctx, &pk, EVP_PKEY_PUBLIC_KEY, params) == 1 && (length = i2d_PublicKey(pk, &der)) > 0)
            text = "0:made:m1:" + vesk_base64_encode(der, size_t(length)) + ":";
        // Everything is freed on both paths, and the OpenSSL free functions accept null for
        // objects that were never made.
        OPENSSL_free(der);
        EVP_PKEY_free(pk);
        EVP_PKEY_CTX_free(ctx);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(build);
    }
    BN_free(n);
    BN_free(e);
    return text;
}

// The same key text gets the same verdict every time it is loaded. Moduli
// with a factor just above the small primes were refused now and then when
// the check drew a base sharing that factor; a prime modulus is always
// refused, a two-prime one always taken.
TEST(Vrk, KeyCheckVerdictNeverChanges) {
    struct modulus_case {
        unsigned long factor;
        int prime_bits;
        int taken;
        int loads;
    };
    // A prime's check runs every Miller-Rabin round, so it is loaded less.
    const modulus_case cases[] = {{757, 1014, 1, 600}, {1009, 1014, 1, 600}, {1, 1024, 0, 20}};
    for (const modulus_case &c : cases) {
        const std::string text = public_text_of_modulus(c.factor, c.prime_bits);
        ASSERT_FALSE(text.empty());
        int taken = 0;
        const int loads = c.loads;
        for (int i = 0; i < loads; i++) {
            vrk::key k, back;
            std::string again;
            // A refused load only skips the count. The check after the loop then requires that
            // either all of the loads or none of them were taken.
            if (!vrk::import_public_key_text(k, text.c_str()))
                continue;
            taken++;
            // A key that was taken must also survive being exported and imported again, and still
            // hold the same public key.
            ASSERT_EQ(1, vrk::export_public_key_text(k, again));
            ASSERT_EQ(1, vrk::import_public_key_text(back, again.c_str())) << c.factor << " load " << i;
            ASSERT_EQ(1, vrk::same_public_key(k, back));
        }
        EXPECT_EQ(c.taken ? loads : 0, taken) << "factor " << c.factor;
    }
    std::string two_primes;
    ASSERT_EQ(1, vrk::export_public_key_text(test_server_key(), two_primes));
    // A real two-prime modulus, the server test key, must be taken on every one of 200 loads.
    for (int i = 0; i < 200; i++) {
        vrk::key k;
        ASSERT_EQ(1, vrk::import_public_key_text(k, two_primes.c_str()));
    }
}

// Refused keys leave nothing on OpenSSL's error queue, where a later TLS
// call would read it as its own failure; an entry that was there stays.
TEST(Vrk, ErrorQueueLeftAsFound) {
    std::string pub, priv;
    ASSERT_EQ(1, vrk::export_public_key_text(test_server_key(), pub));
    ASSERT_EQ(1, vrk::export_private_key_text(test_client_key(), priv));
    const std::string prime = public_text_of_modulus(1, 1024);
    const std::vector<std::string> texts = {
        "0:n:i:AAAA:", // DER that is no key
        prime,         // fails the check
        priv,          // a private key as a public one, and taken as a private one
        pub,           // taken as a public key, refused as a private one
    };
    for (const std::string &text : texts) {
        // The queue is cleared before each text, so an entry left by an earlier text is not blamed
        // on this one.
        ERR_clear_error();
        vrk::key k;
        vrk::import_public_key_text(k, text.c_str());
        EXPECT_EQ(0UL, ERR_peek_error()) << text;
        vrk::key v;
        vrk::import_private_key_text(v, text.c_str());
        EXPECT_EQ(0UL, ERR_peek_error()) << text;
        // If the public import failed, the server test key stands in. "AAAA" is no valid
        // signature, so verification gives 0 and must also leave the queue empty.
        EXPECT_EQ(0, vrk::verify_text_signature(k.pkey ? k : test_server_key(), "text", "AAAA"));
        EXPECT_EQ(0UL, ERR_peek_error()) << text;
    }
    // An entry raised before a failing call is still there after it.
    ERR_clear_error();
    // A user-library entry with reason 7 is raised first. ERR_get_error must return it and then 0,
    // which shows that the failing import neither removed it nor added an entry of its own.
    ERR_raise(ERR_LIB_USER, 7);
    const unsigned long before = ERR_peek_last_error();
    vrk::key k;
    EXPECT_EQ(0, vrk::import_public_key_text(k, "0:n:i:AAAA:"));
    EXPECT_EQ(before, ERR_get_error());
    EXPECT_EQ(0UL, ERR_get_error());
}

TEST(Vrk, NonceSymbols) {
    char s[32];
    // All 32 bytes are filled, with no terminator, and each byte must come from the 32 symbols 0-9
    // and a-v.
    ASSERT_EQ(1, rpc_util::random_symbols(s, 32));
    for (char c : s)
        EXPECT_NE(nullptr, std::strchr("0123456789abcdefghijklmnopqrstuv", c));
}

} // namespace
