// Finding the URL under a clicked character of a screen line, and deciding
// what, if anything, may be handed to the browser.
#pragma once

#include <string>

struct url_match {
    int start = 0, end = 0; // [start, end) in the line
    std::string text;
};

// True when a URL covers `offset` of the line text.
bool find_url_at(const char *line, int length, int offset, url_match &out);

// The URL as the browser gets it: http, https and ftp URLs as they are, a
// URL without a scheme ("www.x.org", "x.org/a") with "http://" in front.
// Anything else (other schemes, blanks or control bytes) gives "".
std::string url_for_browser(const std::string &url);
