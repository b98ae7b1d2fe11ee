// HTTP/1.1 message engine: request building and response parsing.
#include "updater/http_data_processor.h"

#include "core/library_code_notify.h"
#include "core/word_utils.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Turns received bytes into HTTP response events. process_incoming sends bytes through byte_in and
// line_done while in line mode, which covers the status line, the headers, chunk size lines and
// the empty line after each chunk's data. In body data it passes bytes straight to the sink. The
// status line and headers fill the public fields, headers_done chooses the body framing, and
// complete and fail set the flags that stop further input. start_http_GET queues the request and
// resets all state; reset also runs on interim 1xx responses. Content lengths and chunk sizes are
// capped at 2^50 bytes.
const int64_t max_body_length = (int64_t)1 << 50;

// Returns -1 for a non-hex byte, which lets callers use it both as the loop test and as the digit
// value.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char *skip_blanks(const char *p) {
    while (is_blank(*p))
        p++;
    return p;
}

// The value after the header's first word, without surrounding blanks.
void header_value(const char *line, char *out, int size) {
    const char *p = line;
    while (*p && !is_blank(*p))
        p++;
    p = skip_blanks(p);
    // Trailing blanks are trimmed and the result is cut to size-1 bytes; a 256-byte buffer keeps
    // 255.
    int n = (int)std::strlen(p);
    while (n > 0 && is_blank(p[n - 1]))
        n--;
    if (n >= size)
        n = size - 1;
    std::memcpy(out, p, (size_t)n);
    out[n] = 0;
}

// Does the comma- or semicolon-separated list hold the word (any case)?
bool list_has_word(const char *list, const char *word) {
    const char *p = list;
    while (*p) {
        // Example: "gzip, chunked" holds "chunked". "chunkedx" does not, because the lengths must
        // match.
        while (*p == ',' || *p == ';' || is_blank(*p))
            p++;
        const char *start = p;
        while (*p && *p != ',' && *p != ';' && !is_blank(*p))
            p++;
        size_t n = (size_t)(p - start);
        if (n && n == std::strlen(word) && strncasecmp(start, word, n) == 0)
            return true;
    }
    return false;
}

void warn(const char *what, const char *line, int flags = NOTIFY_PWARN) {
    // what names the method and line is appended, so callers pass what with its separator.
    library_code_notifyf(flags, SOURCE_VESK_HTTP, "Warning in vesk_http_data_processor_oline::%s%s", what, line);
}

} // namespace

int http_parse_decimal(const char *text, int64_t limit, int64_t *out) {
    if (!text || !*text)
        return 0;
    // Example with limit 255: "255" passes, since 25 is not above (255-5)/10 = 25. "256" fails,
    // since 25 is above (255-6)/10 = 24.
    int64_t v = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        int d = *p - '0';
        // Testing before multiplying keeps v*10+d at or below limit, so int64_t never overflows.
        if (v > (limit - d) / 10)
            return 0;
        v = v * 10 + d;
    }
    *out = v;
    return 1;
}

int http_parse_hex_prefix(const char *text, int64_t limit, int64_t *out, const char **end) {
    const char *p = text;
    int64_t v = 0;
    int digits = 0;
    // Stops at the first non-hex byte, which is reported through end. Example with limit 255:
    // "FF;" gives 255 with end at ';', while "100" fails because 16 is above 255/16 = 15.
    for (; hex_value(*p) >= 0; p++, digits++) {
        int d = hex_value(*p);
        if (v > (limit - d) / 16)
            return 0;
        v = v * 16 + d;
    }
    if (!digits)
        return 0;
    *out = v;
    if (end)
        *end = p;
    return 1;
}

void vesk_http_data_processor_oline::reset() {
    outgoing_data.clear();
    line.quiet = 1;
    line.reset();
    line_too_long = 0;
    pending_line_end = 0;
    request_sent = header_started = line_count = in_body = 0;
    chunk = chunk_size_line;
    // Each new message starts in line mode with no chunk pending.
    chunk_remaining = 0;
    failed = finished = 0;
    content_length_seen = transfer_encoding_seen = 0;
    http_version = 20;
    status_code = 0;
    reason[0] = 0;
    // -1 means no Content-Length was seen; 0 is a real empty body.
    content_length = -1;
    transfer_encoding[0] = 0;
    chunked = close_after_message = 0;
    body_delivered = 0;
    body = body_none;
}

int vesk_http_data_processor_oline::start_http_GET(const char *host, const char *path) {
    if (is_in_progress()) {
        library_code_notifyf(NOTIFY_SOFTFAIL, SOURCE_VESK_HTTP,
                             "Error in vesk_http_data_processor_oline, attempt to '%s' without completing previous "
                             "message.",
                             "start_http_GET");
        return 0;
    }
    // A host with blanks or control bytes would split the request's lines.
    for (const char *p = host; p && *p; p++)
        if ((unsigned char)*p < 33 || (unsigned char)*p > 126) {
            library_code_notify("Error in vesk_http_data_processor_oline::start_http_GET(), bad host name.",
                                NOTIFY_SOFTFAIL, SOURCE_VESK_HTTP);
            return 0;
        }
    if (!host || !path)
        return 0;
    reset();
    outgoing_data.append("GET ");
    // An empty path is sent as "/".
    if (!*path)
        outgoing_data.append("/");
    for (const char *p = path; *p; p++) {
        unsigned char c = (unsigned char)*p;
        // Control bytes, space and bytes above 126 are percent-escaped, e.g. a space becomes
        // "%20"; escaped holds three characters and the terminator.
        if (c < 33 || c > 126) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02x", c);
            outgoing_data.append(escaped);
        } else {
            outgoing_data.append_bytes(p, 1);
        }
    }
    outgoing_data.append(" HTTP/1.1\r\nHost: ");
    outgoing_data.append(host);
    // The blank line ends the request; identity asks for an unencoded body.
    outgoing_data.append("\r\nContent-Length: 0\r\nAccept-Encoding: identity\r\n\r\n");
    // is_in_progress stays true until the response finishes or fails, which blocks a second
    // request.
    request_sent = 1;
    return 1;
}

int vesk_http_data_processor_oline::fail() {
    failed = 1;
    return 0;
}

int vesk_http_data_processor_oline::complete() {
    finished = 1;
    if (sink)
        sink->message_complete();
    return 1;
}

int vesk_http_data_processor_oline::deliver(const char *data, int count) {
    body_delivered += count;
    if (sink && !sink->body_data(data, count))
        return fail();
    return 1;
}

int vesk_http_data_processor_oline::process_incoming(const char *data, int count) {
    int i = 0;
    // One block can hold the end of the headers and the start of the body, so the mode is decided
    // again for every step.
    while (i < count) {
        if (failed)
            return 0;
        // Bytes after a finished message are dropped, and the call still reports success.
        if (finished)
            return 1; // bytes after the message belong to no request of ours
        bool raw = in_body && (body == body_counted || body == body_until_close ||
                               (body == body_chunked && chunk == chunk_data));
        if (!raw) {
            if (!byte_in(data[i++]))
                return fail();
            continue;
        }
        // The second half of the two-byte line end before the data.
        if (pending_line_end) {
            char p = pending_line_end;
            pending_line_end = 0;
            // Example: in "\r\n\r\n" the last '\r' ends the headers and switches to raw mode, and
            // the '\n' is skipped here instead of becoming body data.
            if ((p == '\r' && data[i] == '\n') || (p == '\n' && data[i] == '\r')) {
                i++;
                continue;
            }
        }
        int64_t n = count - i;
        // Example: Content-Length 100, 90 delivered and 50 bytes left gives 10 delivered. The
        // message then completes and the other 40 are ignored.
        if (body == body_counted && n > content_length - body_delivered)
            n = content_length - body_delivered;
        if (body == body_chunked && n > chunk_remaining)
            n = chunk_remaining;
        if (!deliver(data + i, (int)n))
            return 0;
        i += (int)n;
        if (body == body_counted && body_delivered == content_length)
            complete();
        if (body == body_chunked) {
            // When a chunk is used up, the state goes back to line mode, which expects the empty
            // line ending the chunk.
            chunk_remaining -= n;
            if (chunk_remaining == 0)
                chunk = chunk_data_end;
        }
    }
    return failed ? 0 : 1;
}

int vesk_http_data_processor_oline::byte_in(char c) {
    // CR LF and LF CR each count as one line end; a lone CR or LF also ends a line.
    if (pending_line_end) {
        char p = pending_line_end;
        pending_line_end = 0;
        if ((p == '\r' && c == '\n') || (p == '\n' && c == '\r'))
            return 1;
    }
    if (c == '\r' || c == '\n') {
        pending_line_end = c;
        return line_done();
    }
    // Bytes past max_line are dropped, but reading goes on to the line end, where line_done fails
    // the message.
    if (line.length >= max_line)
        line_too_long = 1;
    else
        line.append_char(c);
    return 1;
}

int vesk_http_data_processor_oline::line_done() {
    if (line_too_long) {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_HTTP,
                             "Warning in vesk_http_data_processor_oline::header_line_parse(), line longer than %d "
                             "characters.",
                             max_line);
        return 0;
    }
    int ok;
    if (!in_body) {
        // The status line counts too. An interim response resets the count, so each response gets
        // its own 256 lines.
        if (++line_count > max_header_lines) {
            warn("header_line_parse(), too many header lines, last: ", line.c_str());
            return 0;
        }
        if (!header_started)
            ok = status_line_parse(line.c_str());
        else if (line.length == 0)
            ok = headers_done();
        else
            ok = header_line_parse(line.c_str());
    } else if (chunk == chunk_size_line) {
        ok = chunk_size_parse(line.c_str());
    } else { // chunk_data_end: the empty line after the data
        // The line after chunk data must be empty; anything else fails the message.
        ok = line.length == 0;
        if (!ok)
            warn("process_incoming(), no line end after chunk data: ", line.c_str());
        chunk = chunk_size_line;
    }
    line.reset();
    return ok;
}

int vesk_http_data_processor_oline::status_line_parse(const char *text) {
    if (std::strncmp(text, "HTTP/", 5) != 0) {
        warn("header_line_parse(), failed to parse response line '", text);
        return 0;
    }
    char word[64];
    int n = 0;
    // The version token is copied up to 63 bytes. A longer one leaves a non-blank at text[n] and
    // fails below.
    while (text[n] && !is_blank(text[n]) && n < (int)sizeof word - 1) {
        word[n] = text[n];
        n++;
    }
    word[n] = 0;
    const char *v = word + 5;
    int major = 0, minor = 0, used = 0;
    // Example: "HTTP/1.1" gives 11, "HTTP/1.0" gives 10, "HTTP/2" and "HTTP/3.0" give 20, and
    // "HTTP/1.x" fails.
    if (std::sscanf(v, "%3d.%3d%n", &major, &minor, &used) == 2 && v[used] == 0 && isdigit((unsigned char)v[0]))
        http_version = (major == 1 && minor == 0) ? 10 : (major == 1 && minor == 1) ? 11 : 20;
    else if (std::sscanf(v, "%3d%n", &major, &used) == 1 && v[used] == 0 && isdigit((unsigned char)v[0]))
        http_version = 20;
    else {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_HTTP,
                             "Warning in vesk_http_data_processor_oline::try_extract_http_version_number(), got bad "
                             "http version '%s'",
                             word);
        return 0;
    }
    const char *p = skip_blanks(text + n);
    char code[8];
    int c = 0;
    while (isdigit((unsigned char)p[c]) && c < 3) {
        code[c] = p[c];
        c++;
    }
    code[c] = 0;
    // Exactly three digits must follow one or more blanks and be followed by a blank or the end.
    // "HTTP/1.1 200 OK" passes; "HTTP/1.1 2000" fails.
    if (c != 3 || (p[c] && !is_blank(p[c])) || !is_blank(text[n])) {
        library_code_notifyf(NOTIFY_PWARN, SOURCE_VESK_HTTP,
                             "Warning in vesk_http_data_processor_oline::header_line_parse(), failed to parse "
                             "response line '%s'.",
                             text);
        return 0;
    }
    status_code = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    // The reason phrase may be empty; reason truncates it to 255 bytes.
    safe_strcpy(reason, skip_blanks(p + c), sizeof reason);
    header_started = 1;
    return 1;
}

int vesk_http_data_processor_oline::header_line_parse(const char *text) {
    // The name is the first word including its colon, up to 31 bytes, compared without regard to
    // case. "Content-Length :" would therefore not match.
    char name[32];
    int n = 0;
    while (text[n] && !is_blank(text[n]) && n < (int)sizeof name - 1) {
        name[n] = text[n];
        n++;
    }
    name[n] = 0;
    char value[256];
    header_value(text, value, sizeof value);
    if (strcasecmp(name, "Content-Length:") == 0) {
        int64_t length = 0;
        if (!http_parse_decimal(value, max_body_length, &length)) {
            warn("header_line_parse(), got bad content length, line: ", text);
            return 0;
        }
        // Two different lengths leave the body's end open to guessing.
        if (content_length_seen && length != content_length) {
            warn("header_line_parse(), got conflicting content lengths, line: ", text);
            return 0;
        }
        content_length_seen = 1;
        content_length = length;
    } else if (strcasecmp(name, "Transfer-Encoding:") == 0) {
        // An empty Transfer-Encoding only warns; the message continues.
        if (!value[0]) {
            warn("header_line_parse(), got bad transfer encoding line: ", text);
            return 1;
        }
        // Kept so headers_done can check for "identity".
        safe_strcpy(transfer_encoding, value, sizeof transfer_encoding);
        transfer_encoding_seen = 1;
        if (list_has_word(value, "chunked"))
            chunked = 1;
    } else if (strcasecmp(name, "Connection:") == 0) {
        // Connection problems only warn; only "close" changes behaviour.
        if (!value[0])
            warn("header_line_parse(), got bad 'Connection' line: ", text);
        else if (list_has_word(value, "close"))
            close_after_message = 1;
        else if (!list_has_word(value, "te") && !list_has_word(value, "keep-alive"))
            warn("header_line_parse(), got questionable 'Connection' line: ", text);
    } else if (strcasecmp(name, "Content-Type:") == 0) {
        if (!value[0])
            warn("header_line_parse(), got bad content type line: ", text);
    }
    return 1;
}

int vesk_http_data_processor_oline::headers_done() {
    // Headers ended without any status line being parsed.
    if (status_code <= 0)
        return 0;
    if (status_code >= 100 && status_code < 200) {
        // An interim response: the real one follows.
        int version = http_version;
        // The pending line end survives reset, so the partner byte of the blank line's CR LF is
        // skipped. Otherwise it would read as an empty status line and fail.
        char line_end = pending_line_end;
        reset();
        request_sent = 1;
        http_version = version;
        pending_line_end = line_end;
        return 1;
    }
    // Precedence: no body for 204 and 304, then chunked, then any other encoding read until close,
    // then Content-Length, then until close. Content-Length 0 gives no body.
    if (status_code == 204 || status_code == 304)
        body = body_none;
    else if (chunked)
        body = body_chunked;
    else if (transfer_encoding_seen && !list_has_word(transfer_encoding, "identity"))
        body = body_until_close; // an encoding we cannot read: framed by the close
    else if (content_length >= 0)
        body = content_length > 0 ? body_counted : body_none;
    else
        body = body_until_close;
    in_body = 1;
    // The sink may refuse the message here, e.g. for a status other than 200.
    if (sink && !sink->message_received())
        return 0;
    if (body == body_none)
        complete();
    return 1;
}

int vesk_http_data_processor_oline::chunk_size_parse(const char *text) {
    const char *end = nullptr;
    int64_t size = 0;
    const char *p = skip_blanks(text);
    // Example: "1a;name=x" gives 26, while "1a x" fails because only blanks or ';' may follow the
    // digits.
    if (!http_parse_hex_prefix(p, max_body_length, &size, &end) || (*skip_blanks(end) && *skip_blanks(end) != ';')) {
        warn("process_incoming(), bad chunk size line: ", text);
        return 0;
    }
    // The zero-size chunk ends the message; trailer lines that follow are dropped as bytes after a
    // finished message.
    if (size == 0)
        return complete(); // the trailer is not needed
    chunk_remaining = size;
    chunk = chunk_data;
    return 1;
}

int vesk_http_data_processor_oline::connection_closed() {
    if (finished)
        return 1;
    // Only a close-delimited body ends normally on close; a close in any other state fails the
    // message.
    if (!failed && in_body && body == body_until_close) {
        complete();
        return 1;
    }
    failed = 1;
    return 0;
}
