/*
 * Tests the socket world: the shared list every new recording_socket joins on construction, and
 * the tick passes that read, write and reap its members. A manual_clock fixes the time so close
 * deadlines can be hit exactly, and tick_until runs whole ticks until its condition holds. Sockets
 * made with new are left for the world to destroy, except where destruction outside the world is
 * the thing checked. The cases cover reaping at the close time, writing while closing, the
 * destruct chain for referenced sockets, polling more than sixty-four descriptors and the
 * ten-second limit of a delayed close.
 */
#include "net_test_support.h"

#include "net/socket_world_state.h"
#include "net/vesk_server_socket.h"

#include <string>
#include <sys/socket.h>

namespace {

// Empty subclass, so these tests get their own suite name while using NetTest as the fixture.
class WorldTest : public NetTest {};

} // namespace

TEST_F(WorldTest, EmptyWorldPassesDoNothing) {
    EXPECT_EQ(socket_world_count(), 0);
    tick_world();
    EXPECT_EQ(socket_world_count(), 0);
}

TEST_F(WorldTest, DueCloseTimeIsReapedInThatTicksReadPass) {
    manual_clock clock;
    recording_socket *s = new recording_socket(0, 0);
    EXPECT_TRUE(socket_world_contains(s));
    // A close time equal to now is already due, so the read pass alone reaps the socket, without a
    // full tick.
    s->close_time = clock.seconds();
    read_sockets();
    EXPECT_FALSE(socket_world_contains(s));
}

TEST_F(WorldTest, ClosingSocketIsStillWrittenButNoLongerRead) {
    manual_clock clock;
    test_server server(nullptr);
    recording_socket *client = connect_client(server.port(), 0);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() != nullptr; }));
    recording_socket *peer = server.last();

    // A close time one second ahead puts the client in its closing state: it stops being read, but
    // its queued output still goes out.
    client->close_time = clock.seconds() + 1;
    client->queue("flushed while closing");
    peer->queue("never read");
    // 21 is the length of "flushed while closing". The peer's "never read" must not appear in
    // client->received, because a closing socket is not read.
    ASSERT_TRUE(tick_until([&] { return peer->received.size() == 21; }));
    EXPECT_EQ(peer->received, "flushed while closing");
    EXPECT_EQ(client->received, "");
    // Output drained: the TLS-less close makes the close time "now", so the
    // next read pass reaps the client.
    tick_world();
    EXPECT_FALSE(socket_world_contains(client));
}

TEST_F(WorldTest, DestructionByAnyoneButTheWorldIsReported) {
    log_capture log;
    recording_socket *s = new recording_socket(0, 0);
    // Unlinking first makes delete run outside the world's own destruction path, and that is what
    // produces the critical log line.
    socket_world().unlink(s);
    delete s;
    EXPECT_NE(log.text().find("CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK."), std::string::npos);
}

TEST_F(WorldTest, ReferencedSocketWaitsOnTheDestructChain) {
    log_capture log;
    manual_clock clock;
    recording_socket *s = new recording_socket(0, 0);
    // A non-zero reference count stops the due socket from being destroyed at once. The tick
    // unlinks it and parks it at destruct_head instead.
    s->reference_count = 1;
    s->close_time = clock.seconds();
    tick_world();
    EXPECT_FALSE(socket_world_contains(s));
    EXPECT_EQ(socket_world().destruct_head, s);
    // With a count of -1 the chain logs the odd count yet still takes the socket off. The missing
    // OUT OF LOCK line shows the deletion went through the world's own path.
    s->reference_count = -1;
    run_destruct_chain();
    EXPECT_EQ(socket_world().destruct_head, nullptr);
    EXPECT_NE(log.text().find("got ref count of -1."), std::string::npos);
    EXPECT_EQ(log.text().find("OUT OF LOCK"), std::string::npos);
}

TEST_F(WorldTest, ManySocketsArePolledBeyondSixtyFour) {
    test_server server(nullptr);
    std::vector<recording_socket *> clients;
    // Eighty clients plus the server's accepted peers push the descriptor count well past
    // sixty-four.
    for (int i = 0; i < 80; ++i) {
        recording_socket *c = new recording_socket(0, 0);
        ASSERT_EQ(c->start_connection("127.0.0.1", server.port()), 1);
        clients.push_back(c);
    }
    ASSERT_TRUE(tick_until([&] {
        for (recording_socket *c : clients)
            if (c->connected_count == 0)
                return false;
        return server.accepted.size() == clients.size();
    }));
    // The oldest client is last in the world list.
    clients.front()->queue("from the first");
    ASSERT_TRUE(tick_until([&] {
        for (recording_socket *p : server.accepted)
            if (p->received == "from the first")
                return true;
        return false;
    }));
}

TEST_F(WorldTest, ErrorConditionInTheWritePollIsAWriteSelectException) {
    manual_clock clock;
    test_server server(nullptr);
    recording_socket *client = connect_client(server.port(), 0);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() != nullptr; }));
    recording_socket *peer = server.last();
    peer->read_limit = 0;
    // The client is closing (so no longer read) with output the peer never
    // takes; then the peer resets the connection.
    client->queue(pattern_bytes(16 << 20, 21));
    client->close_delayed("quit");
    ASSERT_TRUE(tick_until([&] { return client->requeued != nullptr; }));
    // A linger of zero seconds makes close send a reset instead of an orderly end of stream.
    linger hard{1, 0};
    setsockopt(peer->descriptor.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    peer->descriptor.close();
    peer->transport_failed("test reset");
    ASSERT_TRUE(tick_until([&] { return !client->transport_failures.empty(); }));
    EXPECT_EQ(client->transport_failures[0], "write select exception");
}

TEST_F(WorldTest, DelayedCloseWithUnwritableOutputEndsTenSecondsLater) {
    manual_clock clock;
    test_server server(nullptr);
    recording_socket *client = connect_client(server.port(), 0);
    ASSERT_EQ(client->connected_count, 1);
    ASSERT_TRUE(tick_until([&] { return server.last() != nullptr; }));
    server.last()->read_limit = 0;
    client->queue(pattern_bytes(16 << 20, 23));
    client->close_delayed("quit");
    ASSERT_TRUE(tick_until([&] { return client->requeued != nullptr; }));
    // Nine seconds after the delayed close the client is still in the world. At ten it is removed,
    // even though its output was never taken.
    clock.advance_seconds(9);
    tick_world();
    EXPECT_TRUE(socket_world_contains(client));
    clock.advance_seconds(1);
    tick_world();
    EXPECT_FALSE(socket_world_contains(client));
}
