// RSA key texts, signatures and the root check.
#include "rpc/vrk_key.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/library_code_notify.h"
#include "core/vesk_base64.h"
#include "rpc/builtin_keys.h"
#include "rpc/rpc_support.h"

namespace vrk {

// Upper bound on a key's DER size, used to refuse Base64 text too long to decode into it.
static const size_t max_key_der = 10240;

// Notices from this module go out as NOTIFY_PERR unless the caller passes other flags.
static void report(const char *text, int flags = NOTIFY_PERR) {
    library_code_notify(text, flags, SOURCE_VESK_RSALIB);
}

// Failed OpenSSL calls leave entries on the thread's error queue, where a
// later TLS call's error check would take them for its own: every function
// here that calls OpenSSL leaves the queue as it found it.
class error_queue_kept {
  public:
    // The mark set here and the pop in the destructor drop every entry pushed in between, on every
    // return path of the function that holds the object.
    error_queue_kept() { ERR_set_mark(); }
    error_queue_kept(const error_queue_kept &) = delete;
    error_queue_kept &operator=(const error_queue_kept &) = delete;
    ~error_queue_kept() { ERR_pop_to_mark(); }
};

key::~key() { clear(); }

// Frees the OpenSSL key and empties every field, so an import can take a key again, since import
// refuses a key that already holds one.
void key::clear() {
    if (pkey)
        EVP_PKEY_free(pkey);
    pkey = nullptr;
    has_private = loaded = 0;
    name.clear();
    key_id.clear();
    signatures.clear();
    second_list.clear();
}

// OpenSSL's own public key check proves the modulus composite with a
// Miller-Rabin test on random bases and refuses it when a base happens to
// reveal a factor, so for some moduli the same key text loaded twice got two
// verdicts. The public check here takes the same rules with fixed choices:
// the size limit, an odd modulus, an odd exponent of 17 to 256 bits, no prime
// factor below 752, a composite modulus, and (from 512 bits) no factor
// revealed by the base 2, which is what refuses powers of a prime.
static bool has_small_factor(const BIGNUM *n) {
    // Runs over odd p from 3 to 751, testing each for primality by trial division (9 fails at d =
    // 3 and is skipped); a modulus divisible by 3 is refused at the first step.
    for (BN_ULONG p = 3; p < 752; p += 2) {
        bool prime = true;
        for (BN_ULONG d = 3; d * d <= p && prime; d += 2)
            prime = p % d != 0;
        if (prime && BN_mod_word(n, p) == 0)
            return true;
    }
    return false;
}

// Refuses oversize, even and 1 moduli and those with small factors, then computes x = 2^(n-1) mod
// n to settle compositeness.
static bool modulus_usable(const BIGNUM *n, BN_CTX *bn) {
    const int bits = BN_num_bits(n);
    if (bits > OPENSSL_RSA_MAX_MODULUS_BITS || !BN_is_odd(n) || BN_is_one(n) || has_small_factor(n))
        return false;
    BIGNUM *n_minus_1 = BN_CTX_get(bn), *two = BN_CTX_get(bn), *x = BN_CTX_get(bn), *g = BN_CTX_get(bn);
    if (!g || !BN_copy(n_minus_1, n) || !BN_sub_word(n_minus_1, 1) || !BN_set_word(two, 2) ||
        !BN_mod_exp(x, two, n_minus_1, n, bn))
        return false;
    // When x is 1, n is accepted only when BN_check_prime reports it composite (0), so a true
    // prime is refused, and so is an error (-1).
    if (BN_is_one(x))
        // A prime, or a pseudoprime to the base 2.
        return BN_check_prime(n, bn, nullptr) == 0;
    // 2^(n-1) is not 1: n is composite.
    if (bits < 512)
        return true;
    // Here x is 2^(n-1) mod n minus 1; a gcd with n other than 1 is a factor of n and refuses the
    // key, as does any failed call.
    return BN_sub_word(x, 1) && BN_gcd(g, x, n, bn) && BN_is_one(g);
}

static int check_public(EVP_PKEY *pk) {
    BIGNUM *n = nullptr, *e = nullptr;
    BN_CTX *bn = BN_CTX_new();
    // Both RSA parameters come back as new BIGNUMs and are freed below whether or not the checks
    // ran.
    int ok = bn && EVP_PKEY_get_bn_param(pk, OSSL_PKEY_PARAM_RSA_N, &n) == 1 &&
             EVP_PKEY_get_bn_param(pk, OSSL_PKEY_PARAM_RSA_E, &e) == 1;
    if (ok) {
        const int e_bits = BN_num_bits(e);
        BN_CTX_start(bn);
        // The exponent must be odd with 17 to 256 bits: 65537 has 17 bits and passes, 3 has 2 and
        // is refused. BN_CTX_start and BN_CTX_end frame the temporaries that modulus_usable takes.
        ok = BN_is_odd(e) && e_bits > 16 && e_bits < 257 && modulus_usable(n, bn);
        BN_CTX_end(bn);
    }
    BN_free(n);
    BN_free(e);
    BN_CTX_free(bn);
    return ok;
}

// Private keys get OpenSSL's full key check; public keys get only the fixed rules above.
static int check_key(EVP_PKEY *pk, int want_private) {
    if (!want_private)
        return check_public(pk);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pk, nullptr);
    if (!ctx)
        return 0;
    int ok = EVP_PKEY_check(ctx);
    EVP_PKEY_CTX_free(ctx);
    return ok == 1;
}

static int import_der(key &k, const unsigned char *der, size_t length, int want_private) {
    error_queue_kept queue;
    const char *tag = want_private ? "vrk::importv" : "vrk::import";
    std::string msg;
    if (k.pkey) {
        report((std::string(tag) + ", no rk").c_str(), NOTIFY_SANITY);
        return 0;
    }
    const unsigned char *p = der;
    EVP_PKEY *pk = want_private ? d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, (long)length)
                                : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, (long)length);
    // A decode that leaves bytes after the key is refused as well, so the DER must hold exactly
    // one key.
    if (!pk || p != der + length) {
        if (pk)
            EVP_PKEY_free(pk);
        report((std::string(tag) + ", fail").c_str());
        return 0;
    }
    if (!check_key(pk, want_private)) {
        EVP_PKEY_free(pk);
        report((std::string(tag) + ", sanity check failed?").c_str());
        return 0;
    }
    // Only a key that decoded and passed its check is stored; has_private records which form was
    // imported.
    k.pkey = pk;
    k.has_private = want_private;
    k.loaded = 1;
    return 1;
}

int import_public_der(key &k, const unsigned char *der, size_t length) { return import_der(k, der, length, 0); }
int import_private_der(key &k, const unsigned char *der, size_t length) { return import_der(k, der, length, 1); }

// Fields between ':' separators; an empty field is kept as "".
static std::vector<std::string> split_fields(const char *text) {
    std::vector<std::string> fields;
    const char *start = text;
    for (const char *p = text;; p++) {
        if (*p == ':' || *p == 0) {
            fields.emplace_back(start, (size_t)(p - start));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    return fields;
}

static bool is_number(const std::string &s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit((unsigned char)c))
            return false;
    return true;
}

// The tag and the notice level tell public failures (PERR) from private ones (SANITY).
static int parse_key_text(key &k, const char *text, int want_private) {
    const char *tag = want_private ? "vrk::ivkt" : "vrk::ipkt";
    int flags = want_private ? NOTIFY_SANITY : NOTIFY_PERR;
    auto fail = [&](const char *what) {
        report((std::string(tag) + ", " + what).c_str(), flags);
        return 0;
    };
    if (!text)
        return fail("null string 0?");
    std::vector<std::string> f = split_fields(text);
    // Field 0 is the version: digits only, value 0 and at most 9 characters, so "0" and "000" pass
    // while "1" and "" fail.
    if (!is_number(f[0]))
        return fail("no version?");
    if (std::strtol(f[0].c_str(), nullptr, 10) != 0 || f[0].size() > 9)
        return fail("bad version?");
    // Fields 1 to 3 (name, key_id, Base64 DER) must exist; an empty field still counts.
    for (size_t i = 1; i <= 3; i++)
        if (f.size() <= i) {
            std::string what = "null string " + std::to_string(i) + "?";
            return fail(what.c_str());
        }
    std::vector<unsigned char> der;
    // Base64 longer than 13657 characters (10240 * 4 / 3 + 4) is refused before decoding.
    if (f[3].size() > max_key_der * 4 / 3 + 4 || !vesk_base64_decode_strict(f[3], der) || der.empty())
        return fail("bad b4 tag?");
    if (!import_der(k, der.data(), der.size(), want_private))
        return fail("bad b4 data?");
    k.name = f[1];
    k.key_id = f[2];
    // Signature entries run from field 4 up to the first empty field: "0:n:id:B64:e1:e2:" gives e1
    // and e2, and the trailing ':' supplies the closing empty field.
    size_t i = 4;
    for (; i < f.size() && !f[i].empty(); i++)
        k.signatures.push_back(f[i]);
    // A private text skips that empty field and keeps the non-empty fields after it:
    // "0:n:id:B64:e1::s1:" gives signatures e1 and second list s1.
    if (want_private)
        for (i++; i < f.size(); i++)
            if (!f[i].empty())
                k.second_list.push_back(f[i]);
    return 1;
}

int import_public_key_text(key &k, const char *text) { return parse_key_text(k, text, 0); }
int import_private_key_text(key &k, const char *text) { return parse_key_text(k, text, 1); }

static int der_of(const key &k, int want_private, std::vector<unsigned char> &out) {
    error_queue_kept queue;
    if (!k.pkey)
        return 0;
    unsigned char *buf = nullptr;
    // The DER buffer that OpenSSL allocates is copied out and then freed.
    int n = want_private ? i2d_PrivateKey(k.pkey, &buf) : i2d_PublicKey(k.pkey, &buf);
    if (n <= 0)
        return 0;
    out.assign(buf, buf + n);
    OPENSSL_free(buf);
    return 1;
}

static std::string public_b64(const key &k) {
    std::vector<unsigned char> der;
    if (!der_of(k, 0, der))
        return std::string();
    return vesk_base64_encode(der.data(), der.size());
}

int export_public_key_text(const key &k, std::string &out) {
    std::string b64 = public_b64(k);
    if (b64.empty()) {
        report("vrk::epkt, byte convert failed.", NOTIFY_SANITY);
        return 0;
    }
    // Empty signature entries are left out, and the text ends with the ':' that gives
    // parse_key_text its closing empty field.
    out = "0:" + k.name + ":" + k.key_id + ":" + b64;
    for (const std::string &entry : k.signatures)
        if (!entry.empty())
            out += ":" + entry;
    out += ":";
    return 1;
}

int export_private_key_text(const key &k, std::string &out) {
    std::vector<unsigned char> der;
    if (!k.has_private || !der_of(k, 1, der))
        return 0;
    // Writes every signature, then ':' for the empty separator field, then the second list and a
    // closing ':', which parse_key_text reads back: signatures [e1] and second list [s1] give
    // "0:n:id:B64:e1::s1:".
    out = "0:" + k.name + ":" + k.key_id + ":" + vesk_base64_encode(der.data(), der.size());
    for (const std::string &entry : k.signatures)
        out += ":" + entry;
    out += ":";
    for (const std::string &entry : k.second_list)
        out += ":" + entry;
    out += ":";
    return 1;
}

// The signed text covers name, key_id and the public DER, so changing any of them voids the
// signatures; the signature entries themselves are not covered.
std::string canonical_text(const key &k) { return k.name + "\n" + k.key_id + "\n" + public_b64(k) + "\n"; }

// Signing and verifying both use PKCS#1 v1.5 padding, with SHA-256 named as the digest.
static EVP_PKEY_CTX *signature_ctx(EVP_PKEY *pk, int sign) {
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pk, nullptr);
    if (!ctx)
        return nullptr;
    int ok = (sign ? EVP_PKEY_sign_init(ctx) : EVP_PKEY_verify_init(ctx)) == 1 &&
             EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
             EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1;
    if (!ok) {
        EVP_PKEY_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

int sign_text(const key &k, const char *text, std::string &out) {
    error_queue_kept queue;
    if (!k.pkey || !k.has_private) {
        report("vrk::ss, pk was null?", NOTIFY_SANITY);
        return 0;
    }
    if (!text) {
        report("vrk::ss, value was null?", NOTIFY_SANITY);
        return 0;
    }
    unsigned char digest[32];
    // The text is hashed here, and the 32-byte digest is what gets signed.
    rpc_util::sha256(text, std::strlen(text), digest);
    EVP_PKEY_CTX *ctx = signature_ctx(k.pkey, 1);
    size_t length = 0;
    std::vector<unsigned char> sig((size_t)EVP_PKEY_get_size(k.pkey));
    // length is set to the buffer size before the call and holds the signature length after it.
    int ok = ctx && EVP_PKEY_sign(ctx, sig.data(), &(length = sig.size()), digest, sizeof digest) == 1;
    if (ctx)
        EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        report("vrk::ss, internal failure", NOTIFY_SANITY);
        return 0;
    }
    // The signature is appended to out, not assigned.
    out += vesk_base64_encode(sig.data(), length);
    return 1;
}

int verify_text_signature(const key &k, const char *text, const char *signature) {
    error_queue_kept queue;
    if (!k.pkey) {
        report("vrk::vss, pk was null?", NOTIFY_SANITY);
        return 0;
    }
    if (!text) {
        report("vrk::vss, value was null?", NOTIFY_SANITY);
        return 0;
    }
    if (!signature) {
        report("vrk::vss, vss was null?", NOTIFY_SANITY);
        return 0;
    }
    std::vector<unsigned char> sig;
    size_t modulus = (size_t)EVP_PKEY_get_size(k.pkey);
    // For a 2048-bit key (256 bytes) the Base64 may be at most 345 characters and must decode to
    // at most 256 bytes; failing either returns 0 without a notice.
    if (std::strlen(signature) > modulus * 4 / 3 + 4 || !vesk_base64_decode_strict(signature, sig) ||
        sig.size() > modulus)
        return 0;
    unsigned char digest[32];
    rpc_util::sha256(text, std::strlen(text), digest);
    EVP_PKEY_CTX *ctx = signature_ctx(k.pkey, 0);
    int ok = ctx && EVP_PKEY_verify(ctx, sig.data(), sig.size(), digest, sizeof digest) == 1;
    if (ctx)
        EVP_PKEY_CTX_free(ctx);
    return ok;
}

int verify_signed_by(const key &peer, const key &root) {
    if (!root.pkey || !peer.pkey)
        return 0;
    // Entries whose first word is not the root's key_id are skipped; when no entry is by the root,
    // the result is 0.
    for (const std::string &entry : peer.signatures) {
        if (!rpc_util::word_equal(entry.c_str(), root.key_id.c_str()))
            continue;
        // Only the first entry by the root is examined.
        const char *version = rpc_util::next_arg(entry.c_str());
        if (!version || !std::isdigit((unsigned char)*version)) {
            report("vrk::vpks, no version?");
            return 0;
        }
        // The version must both parse to 0 and match the word "0".
        if (std::strtol(version, nullptr, 10) != 0 || !rpc_util::word_equal(version, "0")) {
            report("vrk::vpks, bad version?");
            return 0;
        }
        const char *signature = rpc_util::next_arg(version);
        if (!signature) {
            report("vrk::vpks, null string?");
            return 0;
        }
        // The signature ends at the first blank, tab or newline of the entry.
        std::string sig(signature, std::strcspn(signature, " \t\n"));
        return verify_text_signature(root, canonical_text(peer).c_str(), sig.c_str());
    }
    return 0;
}

int same_public_key(const key &a, const key &b) {
    std::vector<unsigned char> da, db;
    // Compares the public DER bytes, so name, key_id and signatures play no part; a key without
    // pkey gives 0.
    return der_of(a, 0, da) && der_of(b, 0, db) && da == db;
}

int generate(key &k, int bits, const char *name, const char *key_id) {
    error_queue_kept queue;
    // The key is cleared first, so a failed generation leaves it empty.
    k.clear();
    EVP_PKEY *pk = EVP_RSA_gen((unsigned int)bits);
    if (!pk)
        return 0;
    k.pkey = pk;
    k.has_private = k.loaded = 1;
    k.name = name ? name : "";
    k.key_id = key_id ? key_id : "";
    return 1;
}

int add_signature(key &subject, const key &signer) {
    std::string sig;
    if (!sign_text(signer, canonical_text(subject).c_str(), sig))
        return 0;
    // The entry is key_id, " 0 " and the Base64 signature, the form verify_signed_by reads.
    subject.signatures.push_back(signer.key_id + " 0 " + sig);
    return 1;
}

int read_key_file(const char *path, std::string &out) {
    out.clear();
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[8192];
    ssize_t n;
    // Reading stops on an error, at end of file, or once 1 MiB (1 << 20) is held; only the
    // end-of-file stop (n == 0) can succeed, so a larger file gives 0.
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && out.size() < 1 << 20)
        out.append(buf, (size_t)n);
    ::close(fd);
    // Only the first line is kept, cut at the first CR or LF, and then trailing blanks and tabs
    // are removed; an empty result gives 0.
    size_t end = out.find_first_of("\r\n");
    if (end != std::string::npos)
        out.resize(end);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return n == 0 && !out.empty();
}

static int load_text(key &k, const char *path, const char *builtin, int want_private) {
    std::string text;
    // A null or empty path selects the built-in text; a file that cannot be read is reported and
    // nothing is imported.
    if (!path || !*path)
        text = builtin;
    else if (!read_key_file(path, text)) {
        library_code_notifyf(NOTIFY_FERR, SOURCE_VESK_RSALIB, "vrk, unable to read key file '%s'.", path);
        return 0;
    }
    // Cleared first because import refuses a key that already holds one.
    k.clear();
    return want_private ? import_private_key_text(k, text.c_str()) : import_public_key_text(k, text.c_str());
}

int load_public_key(key &k, const char *path) { return load_text(k, path, builtin_root_public_key_text, 0); }
int load_private_key(key &k, const char *path) { return load_text(k, path, builtin_client_private_key_text, 1); }

} // namespace vrk
