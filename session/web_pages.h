// The game's web pages that the menus open, by menu id.
#pragma once

#include <string>

struct web_page {
    int menu_id;
    bool help_server; // the help web server (port 8080) instead of the web site
    const char *path;
    const char *message;
};

// The page of a web menu id (menu_web_first..menu_web_last), or null.
const web_page *find_web_page(int menu_id);

// "http://" + host (+ ":8080" on the help server) + path.
std::string web_page_url(const web_page &page, const std::string &web_site, const std::string &help_server);
