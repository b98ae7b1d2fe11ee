// Service names, message types and fields of the game protocol.
#include "rpc/rpc_service_table.h"

#include <cstring>

// Works only on true arrays; applied to a pointer it would divide the pointer's size instead.
#define COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))

// One int32 field, so a latency_ms of 0 writes nothing.
static const rpc_field_desc keepalive_fields[] = {{"latency_ms", 1, field_int32}};
// encode walks each field array in its stored order, so this order is the order of the fields on
// the wire.
static const rpc_field_desc version_fields[] = {
    {"client_version", 1, field_string}, {"client_uuid", 2, field_string}, {"client_protocol", 3, field_string}};
// text is bytes, but it is stored and written exactly like a string.
static const rpc_field_desc text_block_fields[] = {{"text", 1, field_bytes}, {"extra_info", 2, field_string}};
static const rpc_field_desc kv_fields[] = {
    {"key", 1, field_string}, {"kvalue", 2, field_string}, {"ivalue", 3, field_int32}};
// All but the last are int32 flags; set rejects any value outside the int32 range.
static const rpc_field_desc sky_fields[] = {
    {"outdoors", 1, field_int32}, {"sky_visible", 2, field_int32},   {"cloudy", 3, field_int32},
    {"sky_aux", 4, field_int32},  {"minute_of_day", 5, field_int32}, {"printed_time_of_day_string", 6, field_string}};
static const rpc_field_desc popup_fields[] = {{"name", 1, field_string},    {"display_name", 2, field_string},
                                              {"columns", 3, field_int32},  {"lines", 4, field_int32},
                                              {"command", 5, field_string}, {"options", 6, field_string}};
// Six int32 counters; a negative value such as hp -5 takes ten bytes on the wire.
static const rpc_field_desc hpbar_fields[] = {{"hp", 1, field_int32},   {"max_hp", 2, field_int32},
                                              {"mana", 3, field_int32}, {"max_mana", 4, field_int32},
                                              {"move", 5, field_int32}, {"max_move", 6, field_int32}};
static const rpc_field_desc enemy_fields[] = {{"enemy_name", 1, field_string}, {"hp_percent", 2, field_int32}};
// The icon states are plain int32 fields: any nonzero value is written and zero is left out.
static const rpc_field_desc icon_fields[] = {{"unarmed", 1, field_int32},         {"asleep", 2, field_int32},
                                             {"burning_hands", 3, field_int32},   {"shocking_grasp", 4, field_int32},
                                             {"sickening_touch", 5, field_int32}, {"spare_icon", 6, field_int32}};
static const rpc_field_desc sound_fields[] = {{"short_clip_filename", 1, field_string}};
// filename sits at number 10 after 5; the array still keeps ascending number order, as the header
// asks.
static const rpc_field_desc music_fields[] = {{"channel_name", 1, field_string}, {"op", 2, field_int32},
                                              {"fadein", 3, field_int32},        {"fadeout", 4, field_int32},
                                              {"loop", 5, field_int32},          {"filename", 10, field_string}};
static const rpc_field_desc channel_fields[] = {{"channel_name", 1, field_string}, {"sent_message", 2, field_string}};
// encode packs each colour list; an empty list is left out.
static const rpc_field_desc terrain_fields[] = {{"base_colour", 1, field_repeated_uint32},
                                                {"spare_colour", 2, field_repeated_uint32},
                                                {"dark_colour", 3, field_repeated_uint32},
                                                {"light_colour", 4, field_repeated_uint32}};

// Lookups walk this array in order and stop at the first match, so a later duplicate name would
// never be found. rpc/ping is the only transaction; it and text_block are the two services carried
// both ways, and versioninfo is the only one sent by the client alone.
const rpc_service_desc rpc_service_table[] = {
    {"rpc/ping", "vesk_server_rpc.keepalive_info", dir_both, service_transaction, keepalive_fields,
     COUNT(keepalive_fields)},
    {"versioninfo", "vesk_client_rpc.version_info", dir_client_to_server, service_packet, version_fields,
     COUNT(version_fields)},
    {"text_block", "vesk_client_rpc.text_block", dir_both, service_packet, text_block_fields,
     COUNT(text_block_fields)},
    {"kvp", "vesk_client_rpc.generic_kv_event", dir_server_to_client, service_packet, kv_fields, COUNT(kv_fields)},
    {"skystate", "palvent_rpc.sky_and_time", dir_server_to_client, service_packet, sky_fields, COUNT(sky_fields)},
    {"popup_window_create", "palvent_rpc.popup_window", dir_server_to_client, service_packet, popup_fields,
     COUNT(popup_fields)},
    {"hpbar", "palvent_rpc.hpbar_data", dir_server_to_client, service_packet, hpbar_fields, COUNT(hpbar_fields)},
    {"enemyhp", "palvent_rpc.enemy_hp_data", dir_server_to_client, service_packet, enemy_fields, COUNT(enemy_fields)},
    {"iconbar", "palvent_rpc.icon_bar_data", dir_server_to_client, service_packet, icon_fields, COUNT(icon_fields)},
    {"sound", "vesk_client_rpc.audio_playout_data", dir_server_to_client, service_packet, sound_fields,
     COUNT(sound_fields)},
    {"music", "vesk_soundpack_rpc.music_playout_data", dir_server_to_client, service_packet, music_fields,
     COUNT(music_fields)},
    {"channelsend", "vesk_client_rpc.channel_send_data", dir_server_to_client, service_packet, channel_fields,
     COUNT(channel_fields)},
    {"room_terrain_metadata", "palvent_rpc.room_terrain_metadata", dir_server_to_client, service_packet,
     terrain_fields, COUNT(terrain_fields)},
};
// Counted from the array itself (13 entries), so it follows any appended entry.
const int rpc_service_count = COUNT(rpc_service_table);

const rpc_service_desc *rpc_find_service(const char *service) {
    // A null name finds nothing instead of reaching strcmp.
    if (!service)
        return nullptr;
    // A linear scan with an exact, case-sensitive compare.
    for (const rpc_service_desc &d : rpc_service_table)
        if (std::strcmp(d.service, service) == 0)
            return &d;
    return nullptr;
}

// Unlike rpc_find_service it has no null check, so field must point at a string; names are matched
// exactly, case included.
const rpc_field_desc *rpc_find_field(const rpc_service_desc &service, const char *field) {
    for (int i = 0; i < service.field_count; i++)
        if (std::strcmp(service.fields[i].name, field) == 0)
            return &service.fields[i];
    return nullptr;
}
