// System configuration: load, save and the values it holds.
#include "config/system_config.h"

#include "config/config_directory.h"
#include "core/library_code_notify.h"
#include "core/random.h"
#include "core/vesk_time.h"
#include "config/xml_reader.h"
#include "config/xml_safe_save.h"
#include "core/fget_line.h"
#include "core/word_utils.h"
#include "config/xml_writer.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest path setting kept. read_path_setting reads into a buffer one byte larger for the
// terminator, and cut trims the setters' paths to the same length, so loaded and set paths share
// one limit.
const size_t max_path_setting = 4095;

// Every message from this file is tagged with the config-directory source, so callers pass only
// the text and the severity.
void notify(const std::string &text, int flags) {
    library_code_notify(text.c_str(), flags, SOURCE_VESK_CLIENT_CONFIGDIR);
}

// One identity symbol: digits and letters without 'h', 'j', 's' and no "gg".
char uuid_symbol(uint32_t x, char previous) {
    // Scales the top 16 bits of x to 0..35. For example, x >> 16 = 0x8000 gives 32768 * 36 >> 16 =
    // 18, which is 'a' + 8 = 'i'. 'h', 'j' and 's' move to the next letter, so 'i', 'k' and 't'
    // are twice as likely; d = 35 gives 'z'.
    unsigned d = static_cast<unsigned>(((static_cast<uint64_t>(x >> 16)) * 36) >> 16);
    if (d < 10)
        return static_cast<char>('0' + d);
    char c = static_cast<char>('a' + d - 10);
    if (c == 'h' || c == 'j' || c == 's')
        c++;
    if (c == 'g' && previous == 'g')
        c = 'l';
    return c;
}

// When the data can't be read, this returns 0 and leaves setting as it was.
int read_path_setting(vesk_xml_reader &reader, std::string &setting) {
    char value[max_path_setting + 1];
    if (!reader.read_data(value, sizeof value))
        return 0;
    setting = value;
    return 1;
}

// A null text counts as empty, and a longer text keeps only its first limit characters.
std::string cut(const char *text, size_t limit) {
    std::string s(text ? text : "");
    if (s.size() > limit)
        s.resize(limit);
    return s;
}

} // namespace

// A function-local static is built on the first call. Every caller shares this one configuration,
// and C++ makes its construction happen once even across threads.
vesk_client_system_config &vesk_system_config() {
    static vesk_client_system_config instance;
    return instance;
}

// An empty uuid means that none is known yet: loading and get_uuid then call create_default_uuid.
vesk_client_system_config::vesk_client_system_config() {
    curr_config_text[0] = 0;
    uuid[0] = 0;
}

// name comes from load_system_config_file. Callers check the directory first; with no directory,
// the path would begin at "/".
std::string vesk_client_system_config::file_path() const {
    const char *dir = vesk_client_get_config_directory();
    return std::string(dir ? dir : "") + "/" + name;
}

// ---- loading ---------------------------------------------------------------

int vesk_client_system_config::load_system_config_file(const char *file_name) {
    const char *here = "vesk_client_system_config::load_system_config_file()";
    if (!vesk_client_get_config_directory()) {
        notify(std::string("Error in ") + here + ", no config file directory set.", NOTIFY_SANITY);
        return 0;
    }
    if (!file_name || !*file_name) {
        notify(std::string("Error in ") + here + ", no config filename specified.", NOTIFY_SANITY);
        return 0;
    }
    // The name is stored before the open, so even when the file is missing, a later
    // save_system_config_file writes a new file under this name.
    name = file_name;
    std::string path = file_path();
    // The "e" mode letter, a glibc extension, opens the file with close-on-exec.
    FILE *file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        notify(std::string("Warning in ") + here + " - unable to open config file '" + path + "'", NOTIFY_FWARN);
        return 0;
    }
    notify(std::string(here) + " - got config file '" + path + "'", NOTIFY_INFO);
    char line[1000];
    // Nothing is read unless the first line is an XML header.
    if (!fget_line(file, line, sizeof line) || !vesk_xml_reader::check_xml_header_string(line)) {
        notify(std::string("Error in ") + here + " - bad XML header for config file '" + path + "'", NOTIFY_FERR);
        std::fclose(file);
        return 0;
    }
    {
        // The reader lives in its own block, so it is destroyed before the file is closed.
        vesk_xml_file_reader reader(file);
        char tag[1000];
        // Only the end of the file ends the top level: a stray closing tag or
        // an unreadable tag must not hide the elements after it.
        for (;;) {
            if (!reader.read_tag(tag, sizeof tag)) {
                if (reader.at_end())
                    break;
                continue;
            }
            // Each system_config_list element is merged into the same fields, so when the file
            // holds two lists, the later values win.
            if (word_equal(tag, "system_config_list")) {
                load_xml_system_config(reader);
            } else {
                notify(std::string("Warning in ") + here + " - got unknown xml tag '" + tag + "' in file '" + path +
                           "'",
                       NOTIFY_FWARN);
                reader.skip_data();
            }
        }
    }
    std::fclose(file);
    // The file still counts as loaded. The made-up uuid exists only in memory until the next save
    // writes it.
    if (!uuid[0]) {
        notify(std::string("Error in ") + here + " - file '" + path + "' had empty uuid?", NOTIFY_FERR);
        create_default_uuid();
    }
    return 1;
}

// Reads child tags until read_tag fails, which ends the list. Each tag sets one field, and a value
// that fails its check is reported while the old field is kept.
void vesk_client_system_config::load_xml_system_config(vesk_xml_reader &reader) {
    const char *here = "vesk_client_system_config::load_xml_system_config()";
    char tag[1000];
    char value[1000];
    while (reader.read_tag(tag, sizeof tag)) {
        // Reset for each tag, so a failed read of one port never reuses the number read for
        // another.
        int number = 0;
        if (word_equal(tag, "curr_config")) {
            if (reader.read_data(value, sizeof value))
                safe_strcpy(curr_config_text, value, curr_config_size);
        } else if (word_equal(tag, "system_audio_enable")) {
            reader.read_data(&audio_enable);
        } else if (word_equal(tag, "system_music_enable")) {
            reader.read_data(&music_enable);
        } else if (word_equal(tag, "uuid")) {
            if (reader.read_data(value, sizeof value)) {
                safe_strcpy(uuid, value, uuid_size);
                notify(std::string(here) + " - loaded uuid '" + uuid + "'", NOTIFY_INFO);
            }
        } else if (word_equal(tag, "uuid_create_time")) {
            reader.read_data(&uuid_time);
        } else if (word_equal(tag, "server_host")) {
            // The server host must be a valid name. An empty web or help host is allowed and means
            // "use server_host()", as web_site_host and help_web_server_host show.
            read_host_setting(reader, tag, host, false);
        } else if (word_equal(tag, "web_site_host")) {
            read_host_setting(reader, tag, web_host, true);
        } else if (word_equal(tag, "help_web_server_host")) {
            read_host_setting(reader, tag, help_host, true);
        } else if (word_equal(tag, "server_port")) {
            // A port outside 1..65535 is reported and the earlier port stays, either the default
            // or one from an earlier tag.
            if (reader.read_data(&number)) {
                if (number >= 1 && number <= 65535)
                    port = number;
                else
                    notify(std::string("Warning in ") + here + " - server_port " + std::to_string(number) +
                               " is not 1..65535, keeping " + std::to_string(port),
                           NOTIFY_FWARN);
            }
        } else if (word_equal(tag, "soundpack_web_port")) {
            if (reader.read_data(&number)) {
                if (number >= 1 && number <= 65535)
                    soundpack_port = number;
                else
                    notify(std::string("Warning in ") + here + " - soundpack_web_port " + std::to_string(number) +
                               " is not 1..65535, keeping " + std::to_string(soundpack_port),
                           NOTIFY_FWARN);
            }
        } else if (word_equal(tag, "soundpack_web_folder")) {
            if (reader.read_data(value, sizeof value)) {
                // Only a folder that passes vesk_valid_web_folder replaces the old one, for
                // example "packs/v2" but not "../x".
                if (vesk_valid_web_folder(value))
                    soundpack_folder = value;
                else
                    notify(std::string("Warning in ") + here + " - bad soundpack_web_folder '" + value +
                               "', keeping '" + soundpack_folder + "'",
                           NOTIFY_FWARN);
            }
        } else if (word_equal(tag, "root_key_file")) {
            // Path settings are not checked; a failed read leaves the old path in place.
            read_path_setting(reader, root_key);
        } else if (word_equal(tag, "client_key_file")) {
            read_path_setting(reader, client_key);
        } else if (word_equal(tag, "tls_ca_file")) {
            read_path_setting(reader, tls_ca);
        } else if (word_equal(tag, "pinned_server_key_list")) {
            load_pinned_keys(reader);
        } else {
            notify(std::string("Warning in ") + here + " - got unknown xml tag '" + tag + "'", NOTIFY_FWARN);
            reader.skip_data();
        }
    }
}

// A host name setting; a bad one is reported and the old value kept, so a
// hand-edited file can never put other parts into a URL or a connection.
void vesk_client_system_config::read_host_setting(vesk_xml_reader &reader, const char *tag, std::string &target,
                                                  bool empty_allowed) {
    char value[1000];
    if (!reader.read_data(value, sizeof value))
        return;
    // An empty value passes only when empty_allowed is set. Any other value must pass
    // vesk_valid_server_host.
    if ((empty_allowed && !value[0]) || vesk_valid_server_host(value)) {
        target = value;
        return;
    }
    notify(std::string("Warning in vesk_client_system_config::load_xml_system_config() - bad ") + tag + " '" + value +
               "', keeping '" + target + "'",
           NOTIFY_FWARN);
}

// Each pinned_server_key element is read field by field, and other children of the list are
// skipped. A pin is kept only when its host, port and fingerprint all pass. It replaces any
// earlier pin for the same host and port, so the last pin in the file wins.
void vesk_client_system_config::load_pinned_keys(vesk_xml_reader &reader) {
    char tag[1000];
    char value[1000];
    while (reader.read_tag(tag, sizeof tag)) {
        if (!word_equal(tag, "pinned_server_key")) {
            reader.skip_data();
            continue;
        }
        vesk_pinned_server_key key;
        std::string fingerprint;
        while (reader.read_tag(tag, sizeof tag)) {
            if (word_equal(tag, "host")) {
                if (reader.read_data(value, sizeof value))
                    key.host = value;
            } else if (word_equal(tag, "port")) {
                reader.read_data(&key.port);
            } else if (word_equal(tag, "sha256")) {
                if (reader.read_data(value, sizeof value))
                    fingerprint = value;
            } else {
                reader.skip_data();
            }
        }
        // vesk_valid_sha256_hex stores the fingerprint lowercased in key.sha256, so a pin from the
        // file compares equal to one set through set_pinned_server_key whatever case the file
        // used.
        if (vesk_valid_server_host(key.host.c_str()) && key.port >= 1 && key.port <= 65535 &&
            vesk_valid_sha256_hex(fingerprint.c_str(), &key.sha256)) {
            // pinned is only changed under pin_mutex, as the pin getters and setters also do.
            std::lock_guard<std::mutex> guard(pin_mutex);
            remove_pin_locked(key.host.c_str(), key.port);
            pinned.push_back(key);
        } else {
            notify("Warning in vesk_client_system_config::load_pinned_keys() - dropped an incomplete or invalid "
                   "pinned_server_key",
                   NOTIFY_FWARN);
        }
    }
}

// ---- saving ----------------------------------------------------------------

void vesk_client_system_config::write_content(vesk_xml_writer &writer) const {
    // Writes the fields in one fixed order that load_xml_system_config accepts. curr_config is
    // left out when it is empty, and the pin list is left out when there are no pins.
    writer.write_tag("system_config_list", 1);
    writer.write_leaf("uuid", uuid);
    writer.write_leaf("uuid_create_time", uuid_time);
    if (curr_config_text[0])
        writer.write_leaf("curr_config", curr_config_text);
    writer.write_leaf("system_audio_enable", audio_enable);
    writer.write_leaf("system_music_enable", music_enable);
    writer.write_leaf("server_host", host.c_str());
    writer.write_leaf("server_port", port);
    writer.write_leaf("web_site_host", web_host.c_str());
    writer.write_leaf("help_web_server_host", help_host.c_str());
    writer.write_leaf("soundpack_web_port", soundpack_port);
    writer.write_leaf("soundpack_web_folder", soundpack_folder.c_str());
    writer.write_leaf("root_key_file", root_key.c_str());
    writer.write_leaf("client_key_file", client_key.c_str());
    // tls_ca and pinned are read under pin_mutex, because set_tls_ca_file and the pin setters
    // change them under that lock. The copy lets the pins be written without holding the lock.
    std::vector<vesk_pinned_server_key> keys;
    {
        std::lock_guard<std::mutex> guard(pin_mutex);
        writer.write_leaf("tls_ca_file", tls_ca.c_str());
        keys = pinned;
    }
    if (!keys.empty()) {
        writer.write_tag("pinned_server_key_list", 1);
        for (const vesk_pinned_server_key &key : keys) {
            writer.write_tag("pinned_server_key", 1);
            writer.write_leaf("host", key.host.c_str());
            writer.write_leaf("port", key.port);
            writer.write_leaf("sha256", key.sha256.c_str());
            writer.end_tag("pinned_server_key", 1);
        }
        writer.end_tag("pinned_server_key_list", 1);
    }
    writer.end_tag("system_config_list", 1);
    writer.write_newline();
}

// Needs the config directory and the name set by loading. commit gets the writer's failure flag
// and a check run on the written file; if commit fails, the message says that the previous file is
// kept.
int vesk_client_system_config::save_system_config_file() {
    const char *here = "vesk_client_system_config::save_system_config_file()";
    if (!vesk_client_get_config_directory()) {
        notify(std::string("Error in ") + here + ", no config file directory set.", NOTIFY_SANITY);
        return 0;
    }
    if (name.empty()) {
        notify(std::string("Error in ") + here + ", no config filename specified.", NOTIFY_SANITY);
        return 0;
    }
    // Concurrent saves take turns here. The setters call this function after releasing pin_mutex,
    // so this lock is never taken while pin_mutex is held.
    std::lock_guard<std::mutex> saving(save_mutex);
    std::string path = file_path();
    vesk_safe_save save(path);
    std::string reason;
    if (!save.open(&reason)) {
        notify(std::string("Error in ") + here + " - unable to open config file '" + path + "' (" + reason + ")",
               NOTIFY_FERR);
        return 0;
    }
    vesk_xml_file_writer writer(save.file());
    if (!writer.write_header()) {
        notify(std::string("Error in ") + here + " - unable to write to config file '" + path + "'", NOTIFY_FERR);
        return 0;
    }
    notify(std::string(here) + " - writing config file '" + path + "'", NOTIFY_INFO);
    write_content(writer);
    // The written file is loaded again and compared, through reads_back_the_same, before commit
    // reports success.
    if (!save.commit(writer.failed(), &reason,
                     [this](const std::string &written) { return reads_back_the_same(written); })) {
        notify(std::string("Error in ") + here + " - unable to write to config file '" + path + "' (" + reason +
                   "); the previous file is kept",
               NOTIFY_FERR);
        return 0;
    }
    return 1;
}

// The written file, loaded into a fresh configuration, holds the same
// identity and the same trusted keys: a pin never gets lost in a save.
bool vesk_client_system_config::reads_back_the_same(const std::string &path) const {
    // Only the part after the last "/" is passed, because loading puts the config directory in
    // front of the name. This assumes the written file sits in that directory.
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // A separate configuration, so reading the file back changes nothing in this one.
    vesk_client_system_config copy;
    if (!copy.load_system_config_file(base.c_str()))
        return false;
    // Pins are compared position by position. write_content writes them in vector order and
    // loading appends them in file order, so a faithful file gives the same sequence.
    std::vector<vesk_pinned_server_key> written = copy.pinned_server_keys(), expected = pinned_server_keys();
    // A file without a uuid gets a made-up one on loading; only a stored
    // uuid has to come back.
    if (written.size() != expected.size() || (uuid[0] && std::strcmp(copy.uuid, uuid) != 0))
        return false;
    for (size_t i = 0; i < written.size(); i++)
        if (written[i].host != expected[i].host || written[i].port != expected[i].port ||
            written[i].sha256 != expected[i].sha256)
            return false;
    return true;
}

// ---- values ----------------------------------------------------------------

void vesk_client_system_config::create_default_uuid() {
    // 24 symbols are drawn with process_random, each passing the one before it so that "gg" never
    // occurs. The first four are then overwritten with "DFLT". uuid_time is left unchanged; only
    // set_uuid stamps a time.
    char symbols[25];
    char previous = 0;
    for (int i = 0; i < 24; i++)
        previous = symbols[i] = uuid_symbol(process_random().raw(), previous);
    symbols[24] = 0;
    safe_strcpy(uuid, symbols, uuid_size);
    std::memcpy(uuid, "DFLT", 4);
    notify(std::string("vesk_client_system_config::create_default_uuid() - created default uuid '") + uuid + "'",
           NOTIFY_INFO);
}

// A missing uuid is made on demand but not saved; the next save writes it.
const char *vesk_client_system_config::get_uuid() {
    if (!uuid[0])
        create_default_uuid();
    return uuid;
}

// A null or empty text makes a default uuid, which is saved. A text too long for uuid is refused
// and nothing is saved. Any other text is stored with the current time and saved.
void vesk_client_system_config::set_uuid(const char *text) {
    if (!text || !*text) {
        notify("Error in vesk_client_system_config::set_uuid(), null/empty string.", NOTIFY_SANITY);
        create_default_uuid();
    } else if (std::strlen(text) >= static_cast<size_t>(uuid_size)) {
        // A cut uuid would name another client: keep the one we have.
        notify(std::string("Error in vesk_client_system_config::set_uuid(), uuid of ") +
                   std::to_string(std::strlen(text)) + " characters is longer than " + std::to_string(uuid_size - 1) +
                   ", keeping '" + get_uuid() + "'.",
               NOTIFY_SANITY);
        return;
    } else {
        safe_strcpy(uuid, text, uuid_size);
        uuid_time = static_cast<int>(vesk_time_seconds());
        notify(std::string("vesk_client_system_config::set_uuid() - final uuid '") + uuid + "'", NOTIFY_INFO);
    }
    save_system_config_file();
}

// A null session changes nothing. A session equal to the current one does nothing. An empty
// session clears the name, is reported and is saved. Any other session replaces the name and is
// saved.
void vesk_client_system_config::set_session_name(const char *session) {
    const char *error = "Error in vesk_client_system_config::set_session_name(), null/empty string.";
    if (!session) {
        notify(error, NOTIFY_SANITY);
        return;
    }
    if (!std::strcmp(session, curr_config_text))
        return;
    curr_config_text[0] = 0;
    if (*session)
        safe_strcpy(curr_config_text, session, curr_config_size);
    else
        notify(error, NOTIFY_SANITY);
    save_system_config_file();
}

// An unchanged value returns early, so repeated calls don't rewrite the file; the same holds for
// music below.
void vesk_client_system_config::set_system_audio_enable(int value) {
    if (value == audio_enable)
        return;
    audio_enable = value;
    save_system_config_file();
}

void vesk_client_system_config::set_system_music_enable(int value) {
    if (value == music_enable)
        return;
    music_enable = value;
    save_system_config_file();
}

// An override from the command line wins over the saved host but is never written, because
// write_content saves host.
const char *vesk_client_system_config::server_host() const {
    return override_host.empty() ? host.c_str() : override_host.c_str();
}

// An empty web host falls back to server_host(), so the fallback also follows an override;
// help_web_server_host below works the same way.
const char *vesk_client_system_config::web_site_host() const {
    return web_host.empty() ? server_host() : web_host.c_str();
}

const char *vesk_client_system_config::help_web_server_host() const {
    return help_host.empty() ? server_host() : help_host.c_str();
}

// Both hosts are checked before either one is set, so a bad help host leaves the site host
// unchanged too. Null is refused; empty is allowed.
int vesk_client_system_config::set_web_hosts(const char *site, const char *help) {
    for (const char *h : {site, help})
        if (!h || (*h && !vesk_valid_server_host(h)))
            return 0;
    web_host = site;
    help_host = help;
    save_system_config_file();
    return 1;
}

// override_port stays 0 unless override_server got a valid port, so 0 means "use the saved port".
int vesk_client_system_config::server_port() const { return override_port ? override_port : port; }

// An unchanged host and port return success without saving. An active override still wins in
// server_host() and server_port().
int vesk_client_system_config::set_server(const char *new_host, int new_port) {
    if (!vesk_valid_server_host(new_host) || new_port < 1 || new_port > 65535)
        return 0;
    if (host == new_host && port == new_port)
        return 1;
    host = new_host;
    port = new_port;
    save_system_config_file();
    return 1;
}

// Kept in memory only. The host and the port are applied separately, and an invalid one is
// silently ignored, so "--server bad:80" still changes the port.
void vesk_client_system_config::override_server(const char *new_host, int new_port) {
    if (vesk_valid_server_host(new_host))
        override_host = new_host;
    if (new_port >= 1 && new_port <= 65535)
        override_port = new_port;
}

// The folder and the port are set together only when both pass.
int vesk_client_system_config::set_soundpack_web(const char *folder, int new_port) {
    if (!folder || !vesk_valid_web_folder(folder) || new_port < 1 || new_port > 65535)
        return 0;
    soundpack_folder = folder;
    soundpack_port = new_port;
    save_system_config_file();
    return 1;
}

// Memory only; write_content saves soundpack_port, not this override.
void vesk_client_system_config::override_soundpack_port(int new_port) {
    if (new_port >= 1 && new_port <= 65535)
        soundpack_port_override = new_port;
}

// Saves on every call, even when the path is unchanged. A null path becomes empty.
void vesk_client_system_config::set_root_key_file(const char *path) {
    root_key = cut(path, max_path_setting);
    save_system_config_file();
}

void vesk_client_system_config::set_client_key_file(const char *path) {
    client_key = cut(path, max_path_setting);
    save_system_config_file();
}

// tls_ca is changed under pin_mutex, because ca_file and write_content read it under that lock.
// The save comes after the lock is released, because write_content takes pin_mutex itself and
// std::mutex is not recursive.
void vesk_client_system_config::set_tls_ca_file(const char *path) {
    {
        std::lock_guard<std::mutex> guard(pin_mutex);
        tls_ca = cut(path, max_path_setting);
    }
    save_system_config_file();
}

// An empty or absolute setting is returned as it is. A relative one is joined to the config
// directory: with directory D, "certs/ca.pem" becomes "D/certs/ca.pem". With no directory, the
// setting is returned unchanged.
std::string vesk_client_system_config::resolve_path(const char *setting) const {
    if (!setting || !*setting || setting[0] == '/')
        return setting ? setting : "";
    const char *dir = vesk_client_get_config_directory();
    return dir ? std::string(dir) + "/" + setting : std::string(setting);
}

// The host must match the stored text exactly, which is case-sensitive, and the port must match
// too.
const char *vesk_client_system_config::get_pinned_server_key(const char *key_host, int key_port) const {
    if (!key_host)
        return nullptr;
    std::lock_guard<std::mutex> guard(pin_mutex);
    for (const vesk_pinned_server_key &key : pinned)
        if (key.port == key_port && key.host == key_host)
            return key.sha256.c_str();
    return nullptr;
}

// A copy taken under the lock, so callers can walk it while pins change.
std::vector<vesk_pinned_server_key> vesk_client_system_config::pinned_server_keys() const {
    std::lock_guard<std::mutex> guard(pin_mutex);
    return pinned;
}

// The fingerprint is stored lowercased. An identical pin returns 1 without saving. Otherwise any
// old pin for that host and port is replaced, and the file is saved after the lock is released.
int vesk_client_system_config::set_pinned_server_key(const char *key_host, int key_port, const char *sha256_hex) {
    vesk_pinned_server_key key;
    if (!vesk_valid_server_host(key_host) || key_port < 1 || key_port > 65535 ||
        !vesk_valid_sha256_hex(sha256_hex, &key.sha256))
        return 0;
    key.host = key_host;
    key.port = key_port;
    {
        std::lock_guard<std::mutex> guard(pin_mutex);
        for (const vesk_pinned_server_key &old : pinned)
            if (old.port == key_port && old.host == key_host && old.sha256 == key.sha256)
                return 1;
        remove_pin_locked(key_host, key_port);
        pinned.push_back(key);
    }
    save_system_config_file();
    return 1;
}

// Removes the pin only in memory; the file changes at the next save.
int vesk_client_system_config::remove_pinned_server_key(const char *key_host, int key_port) {
    std::lock_guard<std::mutex> guard(pin_mutex);
    return remove_pin_locked(key_host, key_port);
}

// The caller must hold pin_mutex. Only the first match is erased. Loading and
// set_pinned_server_key both replace an existing pin, so at most one pin exists per host and port.
int vesk_client_system_config::remove_pin_locked(const char *key_host, int key_port) {
    for (size_t i = 0; key_host && i < pinned.size(); i++) {
        if (pinned[i].port == key_port && pinned[i].host == key_host) {
            pinned.erase(pinned.begin() + i);
            return 1;
        }
    }
    return 0;
}

// Returns 1 when a pin exists, copying its lowercase fingerprint into hex when hex is given. A
// null host gives 0.
int vesk_client_system_config::get_pin(const char *key_host, int key_port, std::string *hex) {
    if (!key_host)
        return 0;
    std::lock_guard<std::mutex> guard(pin_mutex);
    for (const vesk_pinned_server_key &key : pinned) {
        if (key.port == key_port && key.host == key_host) {
            if (hex)
                *hex = key.sha256;
            return 1;
        }
    }
    return 0;
}

int vesk_client_system_config::set_pin(const char *key_host, int key_port, const char *hex) {
    return set_pinned_server_key(key_host, key_port, hex);
}

// tls_ca is copied under the lock, and the path is resolved after the lock is released.
std::string vesk_client_system_config::ca_file() {
    std::string setting;
    {
        std::lock_guard<std::mutex> guard(pin_mutex);
        setting = tls_ca;
    }
    return resolve_path(setting.c_str());
}

// ---- checks ----------------------------------------------------------------

int vesk_valid_server_host(const char *text) {
    // A text with a colon is taken as an IPv6 address: at most 45 characters of hex digits, ':'
    // and '.'. Any other text needs at most 253 letters, digits, '.' and '-', and must not begin
    // with '-' or '.'. Only characters and length are checked.
    if (!text || !*text)
        return 0;
    size_t length = std::strlen(text);
    if (std::strchr(text, ':')) {
        if (length > 45)
            return 0;
        for (const char *p = text; *p; p++)
            if (!std::isxdigit(static_cast<unsigned char>(*p)) && *p != ':' && *p != '.')
                return 0;
        return 1;
    }
    if (length > 253 || text[0] == '-' || text[0] == '.')
        return 0;
    for (const char *p = text; *p; p++)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-')
            return 0;
    return 1;
}

int vesk_valid_sha256_hex(const char *text, std::string *out) {
    // Exactly 64 hex digits, in either case. out receives the lowercased text only on success.
    if (!text || std::strlen(text) != 64)
        return 0;
    std::string lower;
    for (const char *p = text; *p; p++) {
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return 0;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (out)
        *out = lower;
    return 1;
}

// Accepts HOST, HOST:PORT, [IPv6] and [IPv6]:PORT. out_host and out_port are written only on
// success, and a missing port keeps out_port as it was.
int vesk_parse_server_option(const char *text, std::string &out_host, int &out_port, std::string &reason) {
    if (!text || !*text) {
        reason = "--server needs HOST or HOST:PORT";
        return 0;
    }
    std::string value(text), new_host, port_text;
    // "[::1]:4000" gives host "::1" and port 4000. "[::1]" keeps the port, and "[::1]x" is
    // refused.
    if (value[0] == '[') {
        size_t close = value.find(']');
        if (close == std::string::npos) {
            reason = "--server: missing ']' after the IPv6 address";
            return 0;
        }
        new_host = value.substr(1, close - 1);
        if (close + 1 < value.size()) {
            if (value[close + 1] != ':') {
                reason = "--server: expected ':' and a port after ']'";
                return 0;
            }
            port_text = value.substr(close + 2);
            if (port_text.empty()) {
                reason = "--server: empty port";
                return 0;
            }
        }
    } else {
        // An IPv6 address without brackets has more than one colon and is refused here. With no
        // colon, substr takes the whole text as the host.
        size_t colon = value.find(':');
        if (colon != std::string::npos && value.find(':', colon + 1) != std::string::npos) {
            reason = "--server: write an IPv6 address as [ADDRESS]:PORT";
            return 0;
        }
        new_host = value.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = value.substr(colon + 1);
            if (port_text.empty()) {
                reason = "--server: empty port";
                return 0;
            }
        }
    }
    if (!vesk_valid_server_host(new_host.c_str())) {
        reason = "--server: bad host name '" + new_host + "'";
        return 0;
    }
    int new_port = out_port;
    if (!port_text.empty()) {
        long number = 0;
        for (char c : port_text) {
            // The limit is checked before each new digit, so number stays small. For "1000000",
            // the sixth digit makes 100000, and the seventh digit stops the loop with -1. For
            // "70000", the range check below refuses the value.
            if (!std::isdigit(static_cast<unsigned char>(c)) || number > 65535) {
                number = -1;
                break;
            }
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) {
            reason = "--server: port '" + port_text + "' is not a number from 1 to 65535";
            return 0;
        }
        new_port = static_cast<int>(number);
    }
    out_host = new_host;
    out_port = new_port;
    return 1;
}

// Scans from index 1, past the program name. Every --server VALUE or --server=VALUE is applied and
// removed from args. The default port comes from server_port(), which already includes earlier
// overrides, so "--server a:5000 --server b" ends at b:5000. reason keeps the last failure.
int vesk_take_server_option(std::vector<const char *> &args, vesk_client_system_config &config, std::string &reason) {
    int ok = 1;
    for (size_t i = 1; i < args.size();) {
        const char *value = nullptr;
        size_t taken = 0;
        if (!std::strcmp(args[i], "--server")) {
            // A --server at the end of args has no value and is parsed as empty, which fails with
            // a reason.
            taken = i + 1 < args.size() ? 2 : 1;
            value = taken == 2 ? args[i + 1] : "";
        } else if (!std::strncmp(args[i], "--server=", 9)) {
            taken = 1;
            value = args[i] + 9;
        }
        if (!taken) {
            i++;
            continue;
        }
        std::string host;
        int port = config.server_port();
        if (vesk_parse_server_option(value, host, port, reason))
            config.override_server(host.c_str(), port);
        else
            ok = 0;
        // i is not advanced, because the erase moves the next argument to index i.
        args.erase(args.begin() + i, args.begin() + i + taken);
    }
    return ok;
}

int vesk_valid_web_folder(const char *folder) {
    // At most 200 characters, split at "/". Every part must be non-empty, must not be "." or "..",
    // and may hold only letters, digits, '.', '_' and '-'. So "/packs", "packs/" and "a//b" are
    // refused.
    if (!folder || !*folder || std::strlen(folder) > 200)
        return 0;
    const char *part = folder;
    for (;;) {
        const char *end = part;
        while (*end && *end != '/') {
            char c = *end;
            if (!std::isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-')
                return 0;
            end++;
        }
        size_t n = (size_t)(end - part);
        if (n == 0 || (n == 1 && part[0] == '.') || (n == 2 && part[0] == '.' && part[1] == '.'))
            return 0;
        if (!*end)
            return 1;
        part = end + 1;
    }
}

// Works like vesk_take_server_option for --soundpack-port, and the override is kept in memory
// only.
int vesk_take_soundpack_port_option(std::vector<const char *> &args, vesk_client_system_config &config,
                                    std::string &reason) {
    int ok = 1;
    for (size_t i = 1; i < args.size();) {
        const char *value = nullptr;
        size_t taken = 0;
        if (!std::strcmp(args[i], "--soundpack-port")) {
            taken = i + 1 < args.size() ? 2 : 1;
            value = taken == 2 ? args[i + 1] : "";
        } else if (!std::strncmp(args[i], "--soundpack-port=", 17)) {
            taken = 1;
            value = args[i] + 17;
        }
        if (!taken) {
            i++;
            continue;
        }
        int port = 0;
        size_t digits = std::strspn(value, "0123456789");
        // The value must be 1 to 5 digits and nothing else, which keeps atoi from overflowing.
        // Then it must lie in 1..65535. "080" gives 80, while "+80" and "100000" are refused.
        if (digits >= 1 && digits <= 5 && !value[digits] && (port = std::atoi(value)) >= 1 && port <= 65535) {
            config.override_soundpack_port(port);
        } else {
            reason = std::string("bad soundpack port '") + value + "'";
            ok = 0;
        }
        args.erase(args.begin() + i, args.begin() + i + taken);
    }
    return ok;
}
