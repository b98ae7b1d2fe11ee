// Opening a web page in the user's browser.
#pragma once

// Opens an http, https or ftp URL with xdg-open (an argument vector, never a
// shell). A text without "://" gets "http://" in front. Returns 1 when the
// opener was started, 0 when the URL is refused or nothing could be started.
int vesk_http_fork(const char *url);
