// Wire encoding of table-described messages.
#include "rpc/rpc_message_encoder.h"

#include <cerrno>
#include <cstdlib>

// Base 0 follows strtoll: "0x1f" reads as 31, and a leading 0 means octal, so "010" gives 8.
int rpc_parse_integer(const std::string &text, int64_t &out) {
    if (text.empty())
        return 0;
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 0);
    // A value beyond long long sets errno; any trailing character, as in "12x" or "12 ", leaves
    // end short of the terminator.
    if (errno || *end)
        return 0;
    out = v;
    return 1;
}

int rpc_message_encoder::set(const std::string &field, const std::string &value, std::string &error) {
    // An unknown name leaves all stored values unchanged.
    const rpc_field_desc *f = rpc_find_field(service, field.c_str());
    if (!f) {
        error = "no field '" + field + "' in " + service.type_name;
        return 0;
    }
    int64_t v = 0;
    switch (f->type) {
    case field_string:
    case field_bytes:
        // Taken as given; a later set of the same field replaces the earlier value.
        texts[f->number] = value;
        return 1;
    case field_int32:
        if (!rpc_parse_integer(value, v) || v < INT32_MIN || v > INT32_MAX)
            break;
        numbers[f->number] = v;
        return 1;
    case field_uint32:
        if (!rpc_parse_integer(value, v) || v < 0 || v > UINT32_MAX)
            break;
        numbers[f->number] = v;
        return 1;
    case field_repeated_uint32: {
        std::vector<uint32_t> list;
        size_t start = 0;
        // An empty value skips the loop and stores an empty list, which encode leaves out.
        while (start <= value.size() && !value.empty()) {
            size_t comma = value.find(',', start);
            std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // An empty item fails to parse, so "1,,2" and a trailing comma as in "1," both fail,
            // and the field keeps its previous list.
            if (!rpc_parse_integer(item, v) || v < 0 || v > UINT32_MAX) {
                error = "bad list item '" + item + "' for " + field;
                return 0;
            }
            list.push_back((uint32_t)v);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        lists[f->number] = list;
        return 1;
    }
    }
    error = "bad value '" + value + "' for " + field;
    return 0;
}

static void put_varint(std::string &out, uint64_t v) {
    // Seven bits per byte, low group first, high bit meaning more follow: 300 gives 0xAC then
    // 0x02.
    while (v >= 0x80) {
        out += (char)(v | 0x80);
        v >>= 7;
    }
    out += (char)v;
}

std::string rpc_message_encoder::encode() const {
    std::string out;
    for (int i = 0; i < service.field_count; i++) {
        const rpc_field_desc &f = service.fields[i];
        if (f.type == field_string || f.type == field_bytes) {
            auto it = texts.find(f.number);
            if (it == texts.end() || it->second.empty())
                continue;
            // The tag is the field number times 8 plus wire type 2 (length-delimited): field 2
            // gives 18.
            put_varint(out, (uint64_t)f.number << 3 | 2);
            put_varint(out, it->second.size());
            out += it->second;
        } else if (f.type == field_repeated_uint32) {
            auto it = lists.find(f.number);
            if (it == lists.end() || it->second.empty())
                continue;
            std::string packed;
            // Packed form: the items' varints back to back, prefixed below by their total byte
            // length.
            for (uint32_t v : it->second)
                put_varint(packed, v);
            put_varint(out, (uint64_t)f.number << 3 | 2);
            put_varint(out, packed.size());
            out += packed;
        } else {
            auto it = numbers.find(f.number);
            // Zero is the default value and is not written.
            if (it == numbers.end() || it->second == 0)
                continue;
            put_varint(out, (uint64_t)f.number << 3);
            // Negative int32 values take ten bytes, as the wire format asks.
            put_varint(out, (uint64_t)it->second);
        }
    }
    return out;
}
