// The line the command processor prints under an echoed command when the
// command separator is on; readers of the display leave it out.
#pragma once

inline constexpr char command_separator_line[] =
    "-------------------------------------------------------------------------";
