// Reading and writing one character configuration file
// "char_configs/<name>.cfg" in the configuration directory.
#pragma once

class character_config;

// Loads the file of `name` into config; 1 when a "single_config" element of
// exactly that name was read. The config keeps whatever was read otherwise.
// Its log lines still call it "fixme_temporary_extract_function", the name
// the players' log files have always shown.
int load_character_config_file(const char *name, character_config &config);
