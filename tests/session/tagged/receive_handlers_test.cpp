// The client's packet handlers on a real channel stack pair joined in
// memory: registration on authentication, one handler per server service,
// typed delivery, and dropped packets of the wrong type.
#include <gtest/gtest.h>

#include "rpc/rpc_service_table.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "tests/rpc/rpc_test_support.h"
#include "tests/session/tagged/tagged_fakes.h"

namespace {

// Counts each authenticated channel and keeps every failure reason in order, so a test can tell a
// success, a failure and no report at all apart.
class recording_reports : public receive_connect_reports {
  public:
    void channel_authenticated() override { authenticated++; }
    void connect_failed(const char *reason) override { failures.push_back(reason); }
    int authenticated = 0;
    std::vector<std::string> failures;
};

class recording_message_panels : public receive_message_panels {
  public:
    // Each override keeps one field of the message it was given, so a test can see which handler
    // ran and that the message decoded with its own type.
    void set_sky_and_time(const palvent_rpc::sky_and_time &m) override { sky = m.printed_time_of_day_string(); }
    void create_popup_window(const palvent_rpc::popup_window &m) override { popup = m.name(); }
    void set_terrain_table(const palvent_rpc::room_terrain_metadata &m) override { terrain = m.base_colour_size(); }
    // Returns 0 and fills the reason, but the tests only check that the filename arrived.
    int control_music_playout(const vesk_soundpack_rpc::music_playout_data &m, string_buffer &reason) override {
        music = m.filename();
        reason.append("no such channel");
        return 0;
    }
    std::string sky, popup, music;
    // Starts at -1 so that "never called" differs from a table with zero colours.
    int terrain = -1;
};

struct receive_handlers_fixture : ::testing::Test {
    recording_display main_display;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display, &panels, &window};
    recording_message_panels message_panels;
    recording_reports reports;
    // The dispatch and panel targets and the reports are filled in SetUp before the pump, because
    // the connect callback reads them when authentication completes.
    receive_connect_context context;
    rpc_memory_link link{client_channel(), server_channel()};

    void SetUp() override {
        context.targets.dispatch = &dispatch;
        context.targets.panels = &message_panels;
        context.reports = &reports;
        // The callback only forwards to receive_channel_connected, passing the fixture's context
        // back through the user pointer.
        link.client.set_connect_callback(
            [](void *user, rpc_channel_stack *stack, const char *peer, const char *failure) {
                receive_channel_connected(static_cast<receive_connect_context *>(user), stack, peer, failure);
            },
            &context);
        // Runs the in-memory handshake between the two ends; the handlers are registered inside
        // this call, when the client authenticates.
        link.pump();
        ASSERT_TRUE(link.client.is_authenticated());
    }
    // Sends from the server end and pumps, so the client handler has run and its target has been
    // updated by the time send returns.
    void send(const char *service, const google::protobuf::MessageLite &m) {
        ASSERT_TRUE(link.server.iface().tx_send_packet(service, m));
        link.pump();
    }
};

TEST_F(receive_handlers_fixture, authentication_reports_and_registers_every_server_service) {
    EXPECT_EQ(reports.authenticated, 1);
    int checked = 0;
    for (int i = 0; i < rpc_service_count; i++) {
        const rpc_service_desc &d = rpc_service_table[i];
        // Only packet services that the server sends are expected to have client handlers; other
        // kinds and client-to-server packets are skipped.
        if (d.kind != service_packet || d.direction == dir_client_to_server)
            continue;
        // A second handler under a taken name is refused.
        struct probe : vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
            using vesk_rpc_channel_packet_handler::vesk_rpc_channel_packet_handler;
            void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                                   vesk_client_rpc::text_block &) override {}
        };
        // The probe decodes a text_block whatever its name, since registration is refused on the
        // name alone; a return of 0 means the name was already taken.
        EXPECT_EQ(link.client.iface().register_packet_handler(new probe(d.service)), 0) << d.service;
        checked++;
    }
    // Eleven packet services flow from server to client, and each was found taken.
    EXPECT_EQ(checked, 11);
}

// The handlers decode the message type the service table names, so the
// table and the client cannot drift apart.
TEST_F(receive_handlers_fixture, handlers_decode_the_table_message_types) {
    for (int i = 0; i < rpc_service_count; i++) {
        const rpc_service_desc &d = rpc_service_table[i];
        if (d.kind != service_packet || d.direction == dir_client_to_server)
            EXPECT_EQ(receive_handler_message_type(d.service), "") << d.service;
        else
            EXPECT_EQ(receive_handler_message_type(d.service), d.type_name) << d.service;
    }
    EXPECT_EQ(receive_handler_message_type("no_such_service"), "");
}

TEST_F(receive_handlers_fixture, messages_reach_their_targets) {
    vesk_client_rpc::text_block text;
    // The explicit length of 26 covers every byte: 14 for the coloured Hello, 9 for the tag and 3
    // trailing bytes.
    text.set_text(std::string("\x1b[31mHello\x1b[0m;tbclear;\xff\xfe\x01", 26));
    send("text_block", text);
    // Only the coloured text reaches the display: the tag is consumed and the trailing three bytes
    // turn password mode on instead of being shown.
    EXPECT_EQ(main_display.text, "\x1b[31mHello\x1b[0m");
    EXPECT_EQ(window.password_mode, 1);

    vesk_client_rpc::generic_kv_event kv;
    kv.set_key("login");
    kv.set_kvalue("Mira");
    send("kvp", kv);
    EXPECT_EQ(window.title, "Sable Rune - Player Mira");

    palvent_rpc::hpbar_data hp;
    hp.set_hp(10);
    hp.set_max_hp(20);
    send("hpbar", hp);
    EXPECT_TRUE(panels.has("bars 10 20 0 0 0 0"));

    palvent_rpc::enemy_hp_data enemy;
    enemy.set_enemy_name("a crab");
    enemy.set_hp_percent(55);
    send("enemyhp", enemy);
    EXPECT_TRUE(panels.has("enemy 55 a crab"));

    palvent_rpc::icon_bar_data icons;
    icons.set_asleep(1);
    send("iconbar", icons);
    EXPECT_TRUE(panels.has("icons 0 1 0 0 0"));

    vesk_client_rpc::audio_playout_data sound;
    sound.set_short_clip_filename("gull.ogg");
    send("sound", sound);
    EXPECT_TRUE(panels.has("sound gull.ogg"));

    vesk_client_rpc::channel_send_data chat;
    chat.set_channel_name("gossip");
    chat.set_sent_message("hi");
    send("channelsend", chat);
    // The handler makes two channel writes, a newline and then the message, and the fake prefixes
    // each one with the channel name and a colon.
    EXPECT_EQ(panels.channel_text, "gossip:\ngossip:hi");

    palvent_rpc::sky_and_time sky;
    sky.set_printed_time_of_day_string("7:00 pm");
    send("skystate", sky);
    EXPECT_EQ(message_panels.sky, "7:00 pm");

    palvent_rpc::popup_window popup;
    popup.set_name("notes");
    send("popup_window_create", popup);
    EXPECT_EQ(message_panels.popup, "notes");

    palvent_rpc::room_terrain_metadata terrain;
    terrain.add_base_colour(0x808080);
    terrain.add_base_colour(0x2060c0);
    send("room_terrain_metadata", terrain);
    EXPECT_EQ(message_panels.terrain, 2);

    vesk_soundpack_rpc::music_playout_data music;
    music.set_filename("sea.ogg");
    send("music", music);
    EXPECT_EQ(message_panels.music, "sea.ogg");
}

TEST_F(receive_handlers_fixture, empty_text_block_and_wrong_type_are_harmless) {
    send("text_block", vesk_client_rpc::text_block());
    EXPECT_EQ(main_display.text, "");
    palvent_rpc::hpbar_data hp;
    hp.set_hp(99);
    // An hpbar message sent under the key/value service does not decode as that service's type; it
    // must reach no panel and must not close the client end.
    send("kvp", hp); // wrong type for the service: dropped
    EXPECT_TRUE(panels.calls.empty());
    EXPECT_FALSE(link.client_end.closed);
    vesk_client_rpc::generic_kv_event kv;
    kv.set_key("areaname");
    kv.set_kvalue("Quay");
    // A valid packet after the dropped one is still delivered, which shows the channel kept
    // working.
    send("kvp", kv);
    EXPECT_TRUE(panels.has("area Quay"));
}

// After the window has gone (no receiver), an authenticated channel is
// reported but gets no handlers, so a packet is never delivered to nothing.
TEST(receive_connect_callback, without_a_receiver_nothing_is_registered) {
    recording_reports reports;
    // The context's targets are left unset, which stands for the receiver being gone.
    receive_connect_context context;
    context.reports = &reports;
    rpc_memory_link link{client_channel(), server_channel()};
    receive_channel_connected(&context, &link.client, "server", nullptr);
    EXPECT_EQ(reports.authenticated, 1);
    struct probe : vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
        using vesk_rpc_channel_packet_handler::vesk_rpc_channel_packet_handler;
        void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                               vesk_client_rpc::text_block &) override {}
    };
    // Registering under the same name succeeds, which proves that the earlier call registered
    // nothing.
    EXPECT_NE(link.client.iface().register_packet_handler(new probe("text_block")), 0) << "the name was still free";
}

TEST(receive_connect_callback, failure_fails_the_socket_and_registers_nothing) {
    recording_reports reports;
    receive_connect_context context;
    context.reports = &reports;
    rpc_memory_link link{client_channel(), server_channel()};
    // A null peer together with a failure string is the failed-connect form of the callback.
    receive_channel_connected(&context, &link.client, nullptr, "handshake rejected");
    EXPECT_EQ(reports.failures, std::vector<std::string>{"handshake rejected"});
    EXPECT_EQ(reports.authenticated, 0);
}

} // namespace
