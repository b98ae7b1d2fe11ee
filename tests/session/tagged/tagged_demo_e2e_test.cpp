// The tagged demo world end to end over loopback TLS: the test game server
// plays tools/testserver/scenarios/tagged_demo.txt, the client's RPC socket,
// packet handlers, tagged text parser and the text layer's display model
// receive it. The password is typed while the server has echo off and only
// its arrival at the server lets the login go on.
#include <gtest/gtest.h>

#include <string>

#include "core/vesk_time.h"
#include "net/ssl_context.h"
#include "net/vesk_server_socket.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/vesk_server_rpc_socket.h"
#include "session/tagged/receive_dispatch_handlers.h"
#include "session/tagged/tagged_ansi_display.h"
#include "tests/rpc/rpc_test_support.h"
#include "tests/rpc/testserver_process.h"
#include "tests/session/tagged/model_display.h"
#include "tests/session/tagged/tagged_fakes.h"
#include "text/vesk_ansi_interpreter.h"
#include "text/vesk_textctrl_core.h"

namespace {

class recording_message_panels_stub : public receive_message_panels {
  public:
    // Counts each popup creation and keeps the number of terrain colours; the other message panel
    // calls are not recorded.
    void create_popup_window(const palvent_rpc::popup_window &) override { popups++; }
    void set_terrain_table(const palvent_rpc::room_terrain_metadata &m) override {
        terrain_entries = m.base_colour_size();
    }
    int popups = 0;
    int terrain_entries = 0;
};

class counting_reports : public receive_connect_reports {
  public:
    void channel_authenticated() override { authenticated++; }
    void connect_failed(const char *reason) override { failure = reason; }
    int authenticated = 0;
    std::string failure;
};

struct tagged_demo_e2e : ::testing::Test {
    testserver_process server;
    model_display main_display, notes;
    recording_panels panels;
    recording_window window;
    receive_dispatch dispatch{&main_display.target, &panels, &window};
    recording_message_panels_stub message_panels;
    counting_reports reports;
    receive_connect_context context;
    // Created in SetUp and released by destroy_all_sockets in TearDown.
    vesk_server_rpc_socket *socket = nullptr;

    void SetUp() override {
        ASSERT_EQ(1, init_ssl());
        panels.popups["notes"] = &notes.target;
        context.targets.dispatch = &dispatch;
        context.targets.panels = &message_panels;
        context.reports = &reports;
        // The global context is set before the socket exists, because
        // rpc_channel_connected_callback is the connect callback the socket is given.
        set_receive_connect_context(&context);
        std::string scenario = std::string(PALVENT_SOURCE_DIR) + "/tools/testserver/scenarios/tagged_demo.txt";
        ASSERT_TRUE(server.start({"--scenario", scenario}));
        socket = new vesk_server_rpc_socket(0, &test_client_key(), &test_root_key(), 1,
                                            rpc_channel_connected_callback);
        // Clears the socket's reported status before the connection starts.
        socket->clear_status_reported();
        ASSERT_EQ(1, socket->start_connection("127.0.0.1", server.port));
    }
    void TearDown() override {
        // The sockets are destroyed first, then the global context is cleared and the server
        // stopped.
        destroy_all_sockets();
        set_receive_connect_context(nullptr);
        server.stop();
    }
    // Runs the socket world until the predicate holds, returning false once the timeout passes, 8
    // seconds by default.
    template <class F> bool ticks_until(F done, int timeout_ms = 8000) {
        return run_socket_world_until(done, timeout_ms);
    }
    // Adds a newline and sends the line as a text_block, as if it had been typed at the client.
    void type(const char *line) {
        vesk_client_rpc::text_block block;
        block.set_text(std::string(line) + "\n");
        ASSERT_EQ(1, socket->iface().tx_send_packet("text_block", block));
    }
};

TEST_F(tagged_demo_e2e, password_prompt_login_tags_and_events) {
    ASSERT_TRUE(ticks_until([&] { return main_display.text().find("By what name") != std::string::npos; }));
    EXPECT_EQ(reports.authenticated, 1);
    EXPECT_EQ(main_display.code_of("Sable Rune"), 54); // bright cyan banner
    type("Tester");
    // Password mode is on before the password is typed, so the prompt has been processed first.
    ASSERT_TRUE(ticks_until([&] { return window.password_mode == 1; }));
    EXPECT_NE(main_display.text().find("Password: "), std::string::npos);
    type("secret-rune");
    // The title changes only after the server has received the password and sent the login event.
    ASSERT_TRUE(ticks_until([&] { return window.title == "Sable Rune - Player Tester"; }));
    ASSERT_TRUE(ticks_until([&] { return main_display.text().find("Exits:NEU>") != std::string::npos; }));

    EXPECT_EQ(window.password_mode, 0);
    EXPECT_EQ(dispatch.current_login_state(), login_state_logged_in);
    EXPECT_EQ(window.config_switches, std::vector<std::string>{"Tester"});
    EXPECT_EQ(window.uuid, "SRTAGS-0000-4000-8000-0000000a8");
    std::string shown = main_display.text();
    EXPECT_NE(shown.find("Welcome back, Tester."), std::string::npos);
    EXPECT_EQ(main_display.code_of("Welcome back"), 50);
    EXPECT_NE(shown.find("the quay; gulls"), std::string::npos);
    // The typed password never shows on the display, and no start tag leaks through the parser.
    EXPECT_EQ(shown.find("secret-rune"), std::string::npos);
    EXPECT_EQ(shown.find(";s"), std::string::npos);
    EXPECT_EQ(notes.text(), "Quest: find the lost anchor.\n");
    EXPECT_TRUE(panels.has("area Harbour Ward"));
    EXPECT_TRUE(panels.has("exits 261"));
    EXPECT_TRUE(panels.has("bars 120 150 40 90 75 100"));
    EXPECT_TRUE(panels.has("exp 1250 5000 3 0 0 0 0 0"));
    EXPECT_TRUE(
        panels.has("group 120 150 40 90 75 100 Tester\n88 100 0 0 60 100 Mira\n30 50 0 0 20 40 -a hired guard-\n"));
    EXPECT_TRUE(panels.has("fkey 1 bf1 look"));
    EXPECT_TRUE(panels.has("hint 1 b1t Look around the room"));
    EXPECT_TRUE(panels.has("sound gull.ogg"));
    EXPECT_EQ(panels.channel_text, "gossip:\ngossip:~HMira gossips: ~Gwelcome to the docks!");
    EXPECT_EQ(message_panels.popups, 1);
    EXPECT_EQ(message_panels.terrain_entries, 3);

    type("north");
    // Each command waits for its effect: "north" gives walkfail 0, "fight" sets the enemy, and
    // "quit" leads to logging off.
    ASSERT_TRUE(ticks_until([&] { return panels.has("walkfail 0"); }));
    type("fight");
    ASSERT_TRUE(ticks_until([&] { return panels.has("enemy 60 a wharf rat"); }));
    EXPECT_TRUE(panels.has("combat 1"));
    type("quit");
    ASSERT_TRUE(ticks_until([&] { return dispatch.current_login_state() == login_state_logging_off; }));
}

} // namespace
