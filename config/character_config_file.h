// Reading and writing one character configuration file
// "char_configs/<name>.cfg" in the configuration directory.
#pragma once

class character_config;

// The file loader (its name is kept from older code): loads the file of `name` into config; 1 when a "single_config" element of
// exactly that name was read. The config keeps whatever was read otherwise.
int fixme_temporary_extract_function(const char *name, character_config &config);
