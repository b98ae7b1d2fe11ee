/*
 * Checks that server_main_loop_tick, once hooks are registered and server_main_startup succeeds,
 * carries a loopback client's bytes to the accepted server socket.
 */
#include "net_test_support.h"

#include "core/main_loop.h"
#include "net/net_main_loop_hooks.h"
#include "net/vesk_server_socket.h"

TEST_F(NetTest, MainLoopTickDrivesTheSocketWorld) {
    register_socket_world_hooks(nullptr);
    ASSERT_EQ(server_main_startup(), 1);
    test_server server(server_context());
    recording_socket *client = new recording_socket(0, 1);
    ASSERT_EQ(client->start_connection("127.0.0.1", server.port()), 1);
    client->queue("through the main loop");
    // 21 is the length of the queued text; up to 2000 ticks are allowed.
    for (int i = 0; i < 2000 && !(server.last() && server.last()->received.size() == 21); ++i)
        server_main_loop_tick();
    EXPECT_EQ(client->connected_count, 1);
    ASSERT_NE(server.last(), nullptr);
    EXPECT_EQ(server.last()->received, "through the main loop");
    // Clears the hooks so later tests start without them.
    set_main_loop_hooks({});
}
