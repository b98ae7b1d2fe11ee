// A test server connection.
#include "testserver_connection.h"

#include <poll.h>

#include "core/vesk_time.h"
#include "rpc/proto/vesk_client_rpc.pb.h"

namespace {

// The server side of the handshake, with the scenario's deliberate faults.
class testserver_channel : public vesk_rpc_channel_authenticated {
  public:
    // `faults` is kept by reference, so the scenario has to outlive the channel; `own` is kept so
    // a wrong signature can be made with the server's key.
    testserver_channel(const vrk::key *own, const vrk::key *root, const scenario_handshake &faults)
        : vesk_rpc_channel_authenticated(own, root, vesk_rpc_channel_base::mode_server), faults(faults), own(own) {}

  protected:
    // Auth message type 2 carries the server nonce and hash, and type 4 the verdict; each fault
    // edits only its own message before it is sent.
    void adjust_outgoing_auth(vesk_rpc::vesk_rpc_channel_auth &m) override {
        if (m.auth_message_type() == 2 && faults.short_nonce)
            m.set_server_nonce(m.server_nonce().substr(0, 15));
        if (m.auth_message_type() == 2 && faults.bad_hash) {
            std::string wrong;
            // A well-formed signature made with the right key, but over unrelated text, so the
            // client's check of its nonce fails.
            vrk::sign_text(*own, "not the client's nonce", wrong);
            m.set_server_hash(wrong);
        }
        if (m.auth_message_type() == 4 && faults.reject)
            m.set_auth_verdict(2);
    }

  private:
    const scenario_handshake &faults;
    const vrk::key *own;
};

// Escapes a string for one log line: "hi\r\n" becomes hi\r\n, quotes and backslashes get a
// backslash so the surrounding quotes stay unambiguous, and other control or non-ASCII bytes
// become \xNN.
std::string printable(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 32 || c >= 127) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += (char)c;
    }
    return out;
}

class command_handler : public vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
  public:
    command_handler(testserver_connection *c, scenario_runner *r)
        : vesk_rpc_channel_packet_handler("text_block"), conn(c), runner(r) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::text_block &m) override {
        conn->log("RECV text_block \"" + printable(m.text()) + "\"");
        std::string line = m.text();
        // Strips any run of trailing CR and LF, so "look\r\n" reaches the runner as "look".
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        runner->on_command(line);
    }
    testserver_connection *conn;
    scenario_runner *runner;
};

class version_handler : public vesk_rpc_channel_packet_handler<vesk_client_rpc::version_info> {
  public:
    explicit version_handler(testserver_connection *c) : vesk_rpc_channel_packet_handler("versioninfo"), conn(c) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::version_info &m) override {
        conn->log("RECV versioninfo client_version=\"" + printable(m.client_version()) + "\" client_uuid=\"" +
                  printable(m.client_uuid()) + "\" client_protocol=\"" + printable(m.client_protocol()) + "\"");
    }
    testserver_connection *conn;
};

} // namespace

// The faults are chosen by connection id. The foreign key replaces the server key only when that
// connection asks for foreign_root and main made one. `runner` is built last and refers to this
// object as its scenario_io.
testserver_connection::testserver_connection(int id, int fd, SSL_CTX *ctx, const testserver_keys &keys,
                                             const scenario &script, log_function log)
    : id(id), stream(fd, ctx, true), script(script), log_fn(std::move(log)),
      stack_(new rpc_channel_stack(
          std::unique_ptr<vesk_rpc_channel_authenticated>(new testserver_channel(
              script.handshake_for(id).foreign_root && keys.foreign_server ? keys.foreign_server : keys.server,
              keys.root, script.handshake_for(id))),
          this)),
      runner(script, *this) {
    // The connect callback starts the script only after authentication; the receive filter logs
    // incoming blocks and can drop pings.
    stack_->set_connect_callback(connected, this);
    stack_->set_receive_filter(receive_filter, this);
    register_handlers();
    log_fn("[" + std::to_string(id) + "] CONNECT");
}

// Disables the stack before the members that its callbacks use are destroyed.
testserver_connection::~testserver_connection() { stack_->disable(); }

void testserver_connection::register_handlers() {
    stack_->iface().register_packet_handler(new command_handler(this, &runner));
    stack_->iface().register_packet_handler(new version_handler(this));
}

void testserver_connection::log(const std::string &text) { log_fn("[" + std::to_string(id) + "] " + text); }

int64_t testserver_connection::now_ms() { return vesk_time_ms(); }

// Message kind 2 is logged as a transaction, and kinds 3 and 4 as responses.
int testserver_connection::receive_filter(void *user, const rpc_block &block) {
    testserver_connection *self = static_cast<testserver_connection *>(user);
    const rpc_frameinfo &i = *block.info;
    bool ping = i.message_kind() == 2 && i.rpc_service_name() == "rpc/ping";
    if (i.message_kind() == 2)
        self->log("RECV transaction " + i.rpc_service_name() + " id " + std::to_string(i.transaction_id()) +
                  (ping && !self->answer_pings ? " (ignored)" : ""));
    else if (i.message_kind() == 3 || i.message_kind() == 4)
        self->log("RECV response id " + std::to_string(i.transaction_id()));
    // Returning 0 drops an rpc/ping while answering is off, so the client never gets its keepalive
    // reply.
    return !(ping && !self->answer_pings);
}

void testserver_connection::connected(void *user, rpc_channel_stack *stack, const char *peer, const char *failure) {
    testserver_connection *self = static_cast<testserver_connection *>(user);
    // A failed authentication closes after flushing, so the client still receives what the stack
    // queued.
    if (failure) {
        self->log(std::string("AUTH FAILED ") + failure);
        self->close_delayed(failure);
        return;
    }
    self->log(std::string("AUTH peer '") + (peer ? peer : "") + "'");
    (void)stack;
    self->started = true;
    // Runs the script at once until its first wait or sleep, instead of waiting for the next tick.
    self->runner.tick();
}

void testserver_connection::on_ready(short revents) {
    if (dead)
        return;
    if (revents & (POLLERR | POLLNVAL)) {
        transport_failed("socket error");
        return;
    }
    if (!stream.connected()) {
        // Negative means failure, 0 means the handshake is still in progress, and positive means
        // TLS is up; reading starts only after that.
        int r = stream.handshake();
        if (r < 0)
            transport_failed(stream.last_error.c_str());
        if (r <= 0)
            return;
        log("TLS up");
    }
    // One static buffer is reused for every read on every connection.
    static char buffer[262144];
    // Reads until nothing more is available now. Bytes arriving while closing are read and
    // discarded.
    for (;;) {
        long n = stream.read(buffer, sizeof buffer);
        if (n < 0) {
            transport_failed(stream.last_error.c_str());
            return;
        }
        if (n == 0)
            return;
        if (closing)
            continue;
        // With nack or silent the bytes bypass the channel stack entirely; otherwise they go to
        // the stack when it has room.
        if (script.handshake_for(id).nack || script.handshake_for(id).silent)
            raw_negotiation(buffer, (size_t)n);
        else if (stack_->receive_room() > 0)
            stack_->store_received(buffer, (size_t)n);
    }
}

// A scenario that refuses the protocol answers the request line itself.
void testserver_connection::raw_negotiation(const char *bytes, size_t length) {
    // Silent: the request line is read and never answered, so the client waits.
    if (script.handshake_for(id).silent)
        return;
    // Bytes gather until the first line feed. After the NACK, `closing` is set, so on_ready drops
    // whatever arrives later.
    raw_line.append(bytes, length);
    size_t lf = raw_line.find('\n');
    if (lf == std::string::npos)
        return;
    log("RECV line \"" + printable(raw_line.substr(0, lf)) + "\", refusing");
    std::string nack = "NACK " + script.handshake_for(id).nack_reason + "\n";
    // The NACK line goes straight onto the TLS stream, outside any framing.
    stream.queue(nack.data(), nack.size());
    close_delayed("scenario nack");
}

int testserver_connection::send_packet(const char *service, const std::string &type_name, const std::string &bytes) {
    return stack_->iface().tx_send_encoded_packet(service, type_name, bytes);
}

void testserver_connection::send_raw(const std::string &bytes) {
    // Everything framed so far goes first, so the damage lands on a frame boundary.
    stack_->process_input();
    move_outgoing();
    stream.queue(bytes.data(), bytes.size());
    log("SEND raw " + std::to_string(bytes.size()) + " bytes");
}

// Sends a success and a failure for the same id, as if answering an rpc/ping; the failure carries
// code 7.
void testserver_connection::send_stray_responses(int id) {
    rpc_frameinfo request;
    request.set_rpc_service_name("rpc/ping");
    request.set_transaction_id(id);
    stack_->iface().send_transaction_response(request, vesk_server_rpc::keepalive_info());
    stack_->iface().send_transaction_failure_response(request, 7, "a failure nobody asked for");
    log("SEND stray responses id " + std::to_string(id));
}

void testserver_connection::move_outgoing() {
    char chunk[31996];
    size_t n;
    // Moves framed output into the TLS queue in chunks until the stack has none left.
    while ((n = stack_->fill_outgoing(chunk, sizeof chunk)) > 0)
        stream.queue(chunk, n);
}

void testserver_connection::tick() {
    if (dead)
        return;
    // Input is processed before the script runs and again after it, so packets the script queued
    // get framed in the same tick before they are moved out.
    if (stream.connected() && !closing) {
        stack_->process_input();
        if (started)
            runner.tick();
        stack_->process_input();
        move_outgoing();
        const char *failure = stack_->pending_failure();
        // A failure reported by the stack starts a flushing close rather than an immediate one.
        if (failure && !closing) {
            log(std::string("CLOSE ") + failure);
            closing = true;
        }
    }
    // Flushing continues while closing, so the NACK line and final frames reach the client before
    // the connection is marked dead.
    if (stream.connected() && stream.flush() < 0) {
        transport_failed(stream.last_error.c_str());
        return;
    }
    // `dead` makes main remove and destroy the connection.
    if (closing && stream.queued() == 0) {
        dead = true;
        log("CLOSED");
    }
}

void testserver_connection::pulse() {
    // Called about once a second from main; skipped while closing.
    if (!closing && stream.connected())
        stack_->pulse();
}

// Ends at once, without flushing anything queued.
void testserver_connection::transport_failed(const char *reason) {
    if (dead)
        return;
    log(std::string("CLOSE ") + (reason ? reason : "(no reason)"));
    stack_->disable();
    dead = true;
}

// Repeated calls do nothing. Framed output is pushed out first, except for a nack, where only the
// NACK line may reach the wire.
void testserver_connection::close_delayed(const char *reason) {
    if (closing || dead)
        return;
    log(std::string("CLOSING ") + (reason ? reason : ""));
    if (stream.connected() && !script.handshake_for(id).nack) {
        stack_->process_input();
        move_outgoing();
    }
    stack_->disable();
    closing = true;
}
