// Turns a character name (it comes from the server) into the file name of
// its configuration, so that no name can reach a file outside the folder
// "char_configs".
#pragma once

#include <string>

// Longest character name that gets a file of its own.
const size_t config_name_max = 80;

// Names of letters, digits, '_' and '-' map to themselves; any other byte in
// 32..126 is written as '%' and two hex digits ("." -> "%2E", "/" -> "%2F").
// Empty names, names longer than config_name_max and names with bytes
// outside 32..126 are refused (0).
int config_file_name(const char *name, std::string &file_name);

// configuration directory + "/char_configs/" + file name + ".cfg"; 0 when
// the name is refused or no directory is set.
int config_file_path(const char *name, std::string &path);
// configuration directory + "/char_configs".
std::string config_folder_path();
