// Web page table and the browser hand-over.
#include "session/web_pages.h"

#include "config/menu_ids.h"
#include "core/log.h"
#include "session/main_window_logic.h"
#include "text/vesk_url_detect.h"

namespace {

// Looked up in order by find_web_page, so only the first entry for a menu id is ever found.
// help_server picks the help host with port 8080 over the web site host; message is shown only
// after the browser has started.
const web_page pages[] = {
    {menu_web_main, false, "/?pv", "Opening the main Sable Rune web page in your browser..."},
    {menu_web_forums, false, "/forum", "Opening the Sable Rune Player Forums in your browser..."},
    {menu_web_guides, false, "/guides?pv", "Opening the Sable Rune Player Guides page in your browser..."},
    {menu_web_help_search, true, "/help", "Opening the help page search engine in your browser..."},
    {menu_web_maps, false, "/maps?pv", "Opening the Sable Rune Maps page in your web browser..."},
    {menu_web_shops, true, "/shops", "Opening the Sable Rune Stores and Shops page in your web browser..."},
    {menu_web_spells, true, "/spells", "Opening the Sable Rune Spells and Skills page in your web browser..."},
    {menu_web_quests, false, "/quests?pv", "Opening the Sable Rune Quest Guides in your web browser..."},
    {menu_web_areas, true, "/areas", "Opening the Sable Rune Area list in your web browser..."},
    {menu_web_rules, true, "/rules", "Opening the Sable Rune Rules in your web browser..."},
    {menu_web_commands, true, "/commands", "Opening the Sable Rune Command list in your web browser..."},
    {menu_web_socials, true, "/socials", "Opening the Sable Rune Social list in your web browser..."},
    {menu_web_faq, true, "/faq", "Opening the Sable Rune FAQ in your web browser..."},
    {menu_web_changes, true, "/changes", "Opening the Sable Rune Changelog in your web browser..."},
};

} // namespace

// A linear search of the static table. The pointer it returns stays valid for the whole program;
// an id not in the table gives null, which open_web_page treats as nothing to open.
const web_page *find_web_page(int menu_id) {
    for (const web_page &p : pages)
        if (p.menu_id == menu_id)
            return &p;
    return nullptr;
}

std::string web_page_url(const web_page &page, const std::string &web_site, const std::string &help_server) {
    std::string url = "http://";
    url += page.help_server ? help_server + ":8080" : web_site;
    url += page.path;
    return url;
}

// The address goes on a line of its own, between blank lines, so the player can copy it by hand.
void main_window_logic::print_url_failure(const char *url) {
    queue_message("\n");
    queue_message("\n");
    queue_message("Sorry, but I can't seem open your browser.\n");
    queue_message("\n");
    queue_message(url);
    queue_message("\n");
    queue_message("\n");
}

// Returns 1 once the browser has started and the page's message is shown. Returns 0 for an unknown
// menu id, or for a refused or failed start, which is printed with the address.
int main_window_logic::open_web_page(int menu_id) {
    const web_page *page = find_web_page(menu_id);
    if (!page)
        return 0;
    const std::string url = web_page_url(*page, ids.web_site, ids.help_web_server);
    // The same rule as for links: a configured host that makes no web
    // address is reported like a browser that does not start.
    const std::string target = url_for_browser(url);
    // The check is short-circuited: an empty target never reaches start_browser.
    if (target.empty() || !ports.host->start_browser(target.c_str())) {
        print_url_failure(url.c_str());
        return 0;
    }
    show_message(page->message);
    return 1;
}

// Does not start the browser. An accepted link is left in url_request, and a refused one only logs
// at log level above 0.
void main_window_logic::open_url(const char *url) {
    if (!url)
        return;
    std::string copy(url);
    // An overlong link is cut to url_capacity bytes, not refused. The cut text is what gets
    // logged, checked and stored.
    if (copy.size() > (size_t)url_capacity)
        copy.resize(url_capacity);
    if (log_level > 1)
        log_printf("open_url() - '%s'.\n", copy.c_str());
    // Links come from game text; anything but a plain web address stays
    // out of the browser's command line. One without a scheme gets "http://".
    std::string target = url_for_browser(copy);
    if (target.empty()) {
        if (log_level > 0)
            log_printf("Warning in vesk_mw::open_url(), refusing a link that is not http, https or ftp.\n");
        return;
    }
    url_request = target;
}
