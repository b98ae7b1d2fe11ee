// Character configuration files.
#include "config/character_config_file.h"

#include "config/character_config.h"
#include "config/config_file_name.h"
#include "config/config_directory.h"
#include "core/log.h"
#include "config/xml_reader.h"
#include "config/xml_safe_save.h"
#include "core/word_utils.h"
#include "config/xml_writer.h"

#include <cstdio>
#include <string>

namespace {

// Walks the top level of an open file; 1 once the wanted configuration was read.
int read_single_configs(FILE *file, const char *name, character_config &config) {
    vesk_xml_file_reader reader(file);
    char tag[10000];
    // Loops until a wanted configuration is read or the reader reaches the end.
    for (;;) {
        // A failed read_tag that is not at the end is retried rather than ending the walk.
        if (!reader.read_tag(tag, sizeof tag)) {
            if (reader.at_end())
                return 0;
            continue;
        }
        if (!word_equal(tag, "single_config")) {
            reader.skip_data();
            continue;
        }
        // Every "single_config" is read into the same config, so a rejected one leaves its values
        // there while the walk goes on.
        config.load_config_xml(reader);
        if (config.get_name().empty()) {
            if (log_level > 0)
                log_printf("Error in FIXME::fixme_temporary_extract_function(), missing name for loaded config.  "
                           "Ignoring.\n");
        } else if (name && *name && !config.name_is(name)) {
            if (log_level > 0)
                log_printf("Error in FIXME::fixme_temporary_extract_function(), got bad name '%s' for loaded config "
                           "'%s'.\n",
                           config.get_name().c_str(), name);
        } else {
            if (log_level > 2) {
                log_printf("FIXME::fixme_temporary_extract_function() - Font size %d, '%s'.\n",
                           config.get(ck_font_size), config.font().c_str());
                log_printf("FIXME::fixme_temporary_extract_function() - Button font size %d, '%s'.\n",
                           config.get(ck_button_font_size), config.button_font().c_str());
            }
            return 1;
        }
    }
}

} // namespace

int load_character_config_file(const char *name, character_config &config) {
    if (log_level > 1)
        log_printf("FIXME::FIXME_temporary_load_function() - trying load of config '%s'.\n", name ? name : "");
    std::string path;
    // Fails when no configuration directory is set or when config_file_name refuses the name.
    if (!config_file_path(name, path)) {
        if (log_level > 0)
            log_printf("Error in fixme_temporary_extract_function(), no file name for config '%s'.\n",
                       name ? name : "");
        return 0;
    }
    // The glibc "e" flag opens the file close-on-exec.
    FILE *file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        if (log_level > 1)
            log_printf("FIXME::FIXME_temporary_load_function() - no config file for '%s'.\n", path.c_str());
        return 0;
    }
    int ok = read_single_configs(file, name, config);
    // The file is closed here whatever the result.
    std::fclose(file);
    return ok;
}

int character_config::save_config_xml() const {
    const character_config &config = *this;
    std::string path;
    // The name is checked before any folder is made, so a refused name creates nothing.
    if (!config_file_path(config.get_name().c_str(), path)) {
        if (log_level > 0)
            log_printf("Unable to save config file '%s'.\n", config.get_name().c_str());
        return 0;
    }
    std::string folder = config_folder_path();
    // Makes "char_configs" when it is missing and checks that it is writable.
    if (!vesk_client_check_config_subdirectory(folder.c_str())) {
        if (log_level > 1)
            log_printf("Unable to create directory for config file '%s'.\n", path.c_str());
        return 0;
    }
    vesk_safe_save save(path);
    std::string reason;
    if (save.open(&reason)) {
        vesk_xml_file_writer writer(save.file());
        config.write_config_xml(writer);
        // commit is given the writer's failure flag, so a write error makes it fail and fill in
        // reason.
        if (save.commit(writer.failed(), &reason))
            return 1;
    }
    if (log_level > 0)
        log_printf("Unable to save config file '%s'.\n  (%s; the previous file is kept)\n", path.c_str(),
                   reason.c_str());
    return 0;
}
