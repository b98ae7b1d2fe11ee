// The toolkit's text into the client's printable 8-bit text.
#pragma once

#include <wx/string.h>

struct string_buffer;

int to_client_text(const wxString &text, string_buffer &out);
int to_client_text(const wxString &text, char *dest, int size);
