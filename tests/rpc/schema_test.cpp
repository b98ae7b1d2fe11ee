// The schemas against the service table, and wire-format edge cases.
#include <gtest/gtest.h>

#include <string>

#include "rpc/proto/palvent_rpc.pb.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/proto/vesk_server_rpc.pb.h"
#include "rpc/proto/vesk_soundpack_rpc.pb.h"
#include "rpc/rpc_message_encoder.h"
#include "rpc/vesk_rpc_channel_handlers.h"
#include "rpc_test_support.h"

namespace {

// A failed ASSERT_NE returns only from this helper, so a missing service is reported while the
// calling test goes on with its other services.
template <class T> void expect_type(const char *service) {
    const rpc_service_desc *d = rpc_find_service(service);
    ASSERT_NE(nullptr, d) << service;
    EXPECT_EQ(rpc_type_name<T>(), d->type_name) << service;
}

TEST(Schema, ServiceTableNamesGeneratedTypes) {
    expect_type<vesk_server_rpc::keepalive_info>("rpc/ping");
    expect_type<vesk_client_rpc::version_info>("versioninfo");
    expect_type<vesk_client_rpc::text_block>("text_block");
    expect_type<vesk_client_rpc::generic_kv_event>("kvp");
    expect_type<palvent_rpc::sky_and_time>("skystate");
    expect_type<palvent_rpc::popup_window>("popup_window_create");
    expect_type<palvent_rpc::hpbar_data>("hpbar");
    expect_type<palvent_rpc::enemy_hp_data>("enemyhp");
    expect_type<palvent_rpc::icon_bar_data>("iconbar");
    expect_type<vesk_client_rpc::audio_playout_data>("sound");
    expect_type<vesk_soundpack_rpc::music_playout_data>("music");
    expect_type<vesk_client_rpc::channel_send_data>("channelsend");
    expect_type<palvent_rpc::room_terrain_metadata>("room_terrain_metadata");
    // The count pins the table to exactly the thirteen services checked above, so a new service
    // without a line here fails this test.
    EXPECT_EQ(13, rpc_service_count);
}

// Every field of the table, encoded by the table's encoder, must come out of
// the generated class's parser with the same value and no unknown fields.
TEST(Schema, EncoderMatchesGeneratedClasses) {
    std::string error;
    {
        rpc_message_encoder e(*rpc_find_service("music"));
        ASSERT_EQ(1, e.set("channel_name", "ambient", error));
        ASSERT_EQ(1, e.set("op", "3", error));
        ASSERT_EQ(1, e.set("fadein", "-250", error));
        // The encoder also reads hex ("0x10" is 16) and negative numbers ("-250").
        ASSERT_EQ(1, e.set("fadeout", "0x10", error));
        ASSERT_EQ(1, e.set("loop", "1", error));
        ASSERT_EQ(1, e.set("filename", "music/town.ogg", error));
        vesk_soundpack_rpc::music_playout_data m;
        ASSERT_TRUE(m.ParseFromString(e.encode()));
        EXPECT_EQ("ambient", m.channel_name());
        EXPECT_EQ(3, m.op());
        EXPECT_EQ(-250, m.fadein());
        EXPECT_EQ(16, m.fadeout());
        EXPECT_EQ(1, m.loop());
        EXPECT_EQ("music/town.ogg", m.filename());
        // Byte-for-byte equality with the generated class's own serialisation checks field order
        // and encoding as well as the values.
        EXPECT_EQ(m.SerializeAsString(), e.encode());
    }
    {
        rpc_message_encoder e(*rpc_find_service("room_terrain_metadata"));
        // A repeated field takes a comma-separated list, so "0x112233,5" gives two elements.
        ASSERT_EQ(1, e.set("base_colour", "0x112233,5", error));
        ASSERT_EQ(1, e.set("light_colour", "7", error));
        palvent_rpc::room_terrain_metadata m;
        ASSERT_TRUE(m.ParseFromString(e.encode()));
        ASSERT_EQ(2, m.base_colour_size());
        EXPECT_EQ(0x112233u, m.base_colour(0));
        EXPECT_EQ(7u, m.light_colour(0));
        EXPECT_EQ(m.SerializeAsString(), e.encode());
    }
    // Each int and string field of every table entry lands on the right number.
    for (int i = 0; i < rpc_service_count; i++) {
        const rpc_service_desc &d = rpc_service_table[i];
        for (int k = 0; k < d.field_count; k++) {
            rpc_message_encoder e(d);
            const rpc_field_desc &f = d.fields[k];
            // String and bytes fields get "v" and every other field gets "5", so each field
            // receives a value its type accepts.
            std::string value = f.type == field_string || f.type == field_bytes ? "v" : "5";
            ASSERT_EQ(1, e.set(f.name, value, error)) << d.service << "." << f.name;
            std::string bytes = e.encode();
            ASSERT_FALSE(bytes.empty());
            // For a message with one field, the first byte is the tag: the field number shifted
            // left by three, over the wire type. For example, field 1 as a string gives 0x0A, and
            // 0x0A >> 3 = 1. This holds only while field numbers stay below 16, where the tag fits
            // in one byte.
            EXPECT_EQ(f.number, (unsigned char)bytes[0] >> 3) << d.service << "." << f.name;
        }
    }
    rpc_message_encoder e(*rpc_find_service("hpbar"));
    // Each of these returns 0: an unknown field name, digits followed by junk, and a number too
    // large for the field.
    EXPECT_EQ(0, e.set("nosuch", "1", error));
    EXPECT_EQ(0, e.set("hp", "12x", error));
    EXPECT_EQ(0, e.set("hp", "99999999999", error));
}

TEST(Schema, WireEdgeCases) {
    vesk_client_rpc::text_block t;
    // 0x0A is field 1 length-delimited, with length 2, followed by two bytes that are not valid
    // UTF-8; the test expects the parse to keep them unchanged.
    std::string invalid_utf8 = std::string("\x0a\x02\xff\xfe", 4);
    EXPECT_TRUE(t.ParseFromString(invalid_utf8));
    EXPECT_EQ(std::string("\xff\xfe", 2), t.text());

    palvent_rpc::hpbar_data empty;
    // A message with every field at its default serialises to zero bytes.
    EXPECT_EQ(0u, empty.ByteSizeLong());

    // Unpacked repeated field: one tag per element.
    palvent_rpc::room_terrain_metadata m;
    // 0x08 is the tag for field 1 as a varint; two such tags give two elements, 1 then 2.
    ASSERT_TRUE(m.ParseFromString(std::string("\x08\x01\x08\x02", 4)));
    ASSERT_EQ(2, m.base_colour_size());
    EXPECT_EQ(2u, m.base_colour(1));

    // Unknown fields survive a parse and serialise.
    vesk_client_rpc::generic_kv_event kv;
    // After field 1 ("k"), the bytes 0xA8 0x06 form a two-byte tag: (0x28 + 6*128) >> 3 = field
    // 101, varint, with value 7. The class has no such field, yet serialising writes back the same
    // six bytes.
    std::string with_unknown = std::string("\x0a\x01k\xa8\x06\x07", 6);
    ASSERT_TRUE(kv.ParseFromString(with_unknown));
    EXPECT_EQ(with_unknown, kv.SerializeAsString());
}

} // namespace
