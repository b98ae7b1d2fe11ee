// Character name to configuration file name.
#include "config/config_file_name.h"

#include "config/config_directory.h"

#include <cstring>

namespace {

// '.' is not plain, so names such as "." or ".." are encoded and cannot name a parent folder.
int is_plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

int config_file_name(const char *name, std::string &file_name) {
    file_name.clear();
    // The limit applies to the raw name; the encoded name may be up to three times longer, 240
    // characters.
    if (!name || !*name || std::strlen(name) > config_name_max)
        return 0;
    const char *hex = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        if (*p < 32 || *p > 126)
            return 0;
        if (is_plain(*p)) {
            encoded += static_cast<char>(*p);
        } else {
            encoded += '%';
            encoded += hex[*p >> 4];
            encoded += hex[*p & 15];
        }
    }
    // Assigned only at the end, so a refused name leaves file_name empty.
    file_name = encoded;
    return 1;
}

std::string config_folder_path() {
    const char *dir = vesk_client_get_config_directory();
    // Falls back to the working directory when no directory is set.
    return std::string(dir ? dir : ".") + "/char_configs";
}

int config_file_path(const char *name, std::string &path) {
    std::string file_name;
    path.clear();
    if (!vesk_client_get_config_directory() || !config_file_name(name, file_name))
        return 0;
    path = config_folder_path() + "/" + file_name + ".cfg";
    return 1;
}
