// Line reader.
#include "core/fget_line.h"

#include "core/library_code_notify.h"

int fget_line(FILE *file, char *buffer, int size) {
    if (!file || !buffer || size <= 0)
        return 0;
    int c = std::fgetc(file);
    if (c == EOF) {
        buffer[0] = 0;
        return 0;
    }
    int n = 0;
    while (c != EOF && c != '\n' && c != '\r' && c != 0) {
        // Bytes past the buffer are read and dropped so the next call starts
        // at the next line.
        if (n < size - 1)
            buffer[n++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    buffer[n] = 0;
    if (n == size - 1 && size > 1) {
        library_code_notify("Warning in fget_line(), string overflow.  String was:", NOTIFY_SOFTFAIL,
                            SOURCE_VESK_CORE);
        library_code_notify(buffer, NOTIFY_SOFTFAIL, SOURCE_VESK_CORE);
    }
    return n + 1;
}
