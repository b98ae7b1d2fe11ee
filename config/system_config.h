// The system configuration "sable_rune.cfg": the character configuration in
// use, the two audio switches, the client's identity, and the connection
// settings (server, key files, trusted server keys). Loaded once at boot and
// written back (safely) whenever a value changes.
#pragma once

#include "core/peer_trust_store.h"

#include <mutex>
#include <string>
#include <vector>

struct vesk_pinned_server_key {
    std::string host;
    int port = 0;
    std::string sha256; // 64 lower-case hex digits
};

// It is also the store of trusted server keys (installed at boot), so pins
// and the CA file setting persist; the pin calls may come from worker
// threads and are locked.
class vesk_client_system_config : public vesk_peer_trust_store {
  public:
    static const int curr_config_size = 256; // 255 characters
    static const int uuid_size = 34;         // 33 characters
    static const int default_server_port = 3103;

    vesk_client_system_config();

    int load_system_config_file(const char *file_name);
    int save_system_config_file();

    const char *get_uuid();
    void set_uuid(const char *text);
    void set_session_name(const char *name);
    void set_system_audio_enable(int value);
    void set_system_music_enable(int value);

    const char *curr_config() const { return curr_config_text; }
    int system_audio_enable() const { return audio_enable; }
    int system_music_enable() const { return music_enable; }
    int uuid_create_time() const { return uuid_time; }
    const char *file_name() const { return name.empty() ? nullptr : name.c_str(); }

    // Connection settings. The server is the one-run override when set.
    const char *server_host() const;
    int server_port() const;
    // Hosts of the web site and of the help web server (port 8080); when
    // not configured, the game server's host.
    const char *web_site_host() const;
    const char *help_web_server_host() const;
    // Saved; empty means the game server's host. 0 (nothing stored) when
    // either is not a valid host name.
    int set_web_hosts(const char *site, const char *help);
    // The soundpack's web server: the web site's host, this port (80 unless
    // set; the one-run override first) and this folder ("soundpack").
    int soundpack_web_port() const { return soundpack_port_override ? soundpack_port_override : soundpack_port; }
    const char *soundpack_web_folder() const { return soundpack_folder.c_str(); }
    // Saved; 0 (nothing stored) for a port outside 1..65535 or a folder that
    // is not a plain relative path (vesk_valid_web_folder).
    int set_soundpack_web(const char *folder, int port);
    // The command line's --soundpack-port: this run only, never saved.
    void override_soundpack_port(int port);
    const char *root_key_file() const { return root_key.c_str(); }
    const char *client_key_file() const { return client_key.c_str(); }
    const char *tls_ca_file() const { return tls_ca.c_str(); }
    // Saved setters; 0 (and nothing stored) for an invalid host or port.
    int set_server(const char *host, int port);
    void set_root_key_file(const char *path);
    void set_client_key_file(const char *path);
    void set_tls_ca_file(const char *path);
    // The command line's --server: used for this run only, never saved.
    void override_server(const char *host, int port);
    // A key file setting as a path: empty stays empty (the built-in keys),
    // an absolute path stays, a relative one is taken from the directory.
    std::string resolve_path(const char *setting) const;

    // Trusted server keys, one SHA-256 fingerprint per host and port.
    const char *get_pinned_server_key(const char *host, int port) const;
    int set_pinned_server_key(const char *host, int port, const char *sha256_hex);
    int remove_pinned_server_key(const char *host, int port);
    std::vector<vesk_pinned_server_key> pinned_server_keys() const;

    // vesk_peer_trust_store
    int get_pin(const char *host, int port, std::string *hex) override;
    int set_pin(const char *host, int port, const char *hex) override;
    std::string ca_file() override;

    void create_default_uuid();

  private:
    std::string name;
    char curr_config_text[curr_config_size];
    int audio_enable = 1;
    int music_enable = 1;
    char uuid[uuid_size];
    int uuid_time = 0;
    std::string host = "localhost";
    int port = default_server_port;
    std::string override_host;
    int override_port = 0;
    std::string web_host, help_host;
    int soundpack_port = 80;
    int soundpack_port_override = 0;
    std::string soundpack_folder = "soundpack";
    std::string root_key, client_key, tls_ca;
    std::vector<vesk_pinned_server_key> pinned;
    // Guards pinned and tls_ca; save_mutex keeps saves one at a time.
    mutable std::mutex pin_mutex;
    std::mutex save_mutex;

    std::string file_path() const;
    void load_xml_system_config(class vesk_xml_reader &reader);
    void load_pinned_keys(class vesk_xml_reader &reader);
    void read_host_setting(class vesk_xml_reader &reader, const char *tag, std::string &target, bool empty_allowed);
    void write_content(class vesk_xml_writer &writer) const;
    int remove_pin_locked(const char *host, int port);
    bool reads_back_the_same(const std::string &path) const;
};

// The process-wide instance.
vesk_client_system_config &vesk_system_config();

// Host names and addresses accepted for the game server: letters, digits,
// '.', '-' (not first), at most 253 characters; or an IPv6 address in
// brackets.
int vesk_valid_server_host(const char *host);
// 64 hex digits; the lower-case form goes to out when not null.
int vesk_valid_sha256_hex(const char *text, std::string *out);

// A web folder: letters, digits, '.', '_', '-' and '/' between parts, no
// part "." or "..", at most 200 characters.
int vesk_valid_web_folder(const char *folder);
// Takes "--soundpack-port PORT" or "--soundpack-port=PORT" out of the
// arguments and makes it this run's soundpack web port; 0 with a reason for
// a bad value.
int vesk_take_soundpack_port_option(std::vector<const char *> &args, vesk_client_system_config &config,
                                    std::string &reason);

// "--server HOST[:PORT]": splits and checks the value; 0 with a reason when
// the host has a character outside the rule or the port is not 1..65535.
// A missing port keeps `port` as it was.
int vesk_parse_server_option(const char *text, std::string &host, int &port, std::string &reason);

// Takes "--server VALUE" or "--server=VALUE" out of the arguments (index 0 is
// the program) and makes it the one-run server of config. 1 when there was
// none or it was valid; 0 with a reason when the value was bad, in which
// case the saved server stays in use.
int vesk_take_server_option(std::vector<const char *> &args, vesk_client_system_config &config, std::string &reason);
