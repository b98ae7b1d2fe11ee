// In-memory transport between two channel stacks.
#include "rpc/rpc_memory_link.h"

void rpc_memory_end::transport_failed(const char *reason) {
    // Only the first reason is kept; a null reason records an empty string, which reads the same
    // as open.
    if (!closed)
        close_reason = reason ? reason : "";
    closed = true;
}

// Memory has nothing to flush, so a delayed close is immediate.
void rpc_memory_end::close_delayed(const char *reason) { transport_failed(reason); }

void rpc_memory_end::keepalive_report(int failed, int my, int my_avg, int peer, int peer_avg) {
    if (failed)
        keepalive_failures++;
    else
        keepalive_successes++;
    // The base then closes this end on a failed round.
    rpc_stack_transport::keepalive_report(failed, my, my_avg, peer, peer_avg);
}

rpc_memory_link::rpc_memory_link(std::unique_ptr<vesk_rpc_channel_authenticated> client_channel,
                                 std::unique_ptr<vesk_rpc_channel_authenticated> server_channel)
    : client(std::move(client_channel), &client_end), server(std::move(server_channel), &server_end), buffer(chunk) {}

size_t rpc_memory_link::move(rpc_channel_stack &from, rpc_channel_stack &to, rpc_memory_end &to_end) {
    if (buffer.size() < chunk)
        buffer.resize(chunk);
    size_t n = from.fill_outgoing(buffer.data(), chunk);
    // Bytes taken from the sender are discarded when the receiving end is closed or has no room.
    if (n && !to_end.closed && to.receive_room() > 0)
        to.store_received(buffer.data(), n);
    return n;
}

std::string rpc_memory_link::drain(rpc_channel_stack &from) {
    std::string out;
    size_t n;
    while ((n = from.fill_outgoing(buffer.data(), chunk)) > 0)
        out.append(buffer.data(), n);
    return out;
}

size_t rpc_memory_link::pump(int max_rounds) {
    size_t total = 0;
    for (int round = 0; round < max_rounds; round++) {
        client.process_input();
        server.process_input();
        // Each direction moves at most one chunk per round: 70000 queued bytes take 31996, 31996
        // and 6008, three rounds.
        size_t moved = move(client, server, server_end) + move(server, client, client_end);
        // A failed side closes, as its socket would at the next writable moment.
        if (!client_end.closed && client.pending_failure())
            client_end.transport_failed(client.pending_failure());
        if (!server_end.closed && server.pending_failure())
            server_end.transport_failed(server.pending_failure());
        total += moved;
        // Nothing moved and neither interface has messages queued, so both sides are idle.
        if (moved == 0 && !client.iface().has_outgoing() && !server.iface().has_outgoing())
            break;
        // Messages wait for authentication, so a quiet round before both sides authenticate means
        // no progress.
        if (moved == 0 && !(client.is_authenticated() && server.is_authenticated()))
            break;
    }
    return total;
}
