// Toolkit text conversion: encode as UTF-8, then the wx-free conversion.
#include "core/wx/client_text_wx.h"

#include "core/client_text.h"

int to_client_text(const wxString &text, string_buffer &out) {
    wxScopedCharBuffer utf8 = text.utf8_str();
    return to_client_text(utf8.data(), out);
}

int to_client_text(const wxString &text, char *dest, int size) {
    wxScopedCharBuffer utf8 = text.utf8_str();
    return to_client_text(utf8.data(), dest, size);
}
