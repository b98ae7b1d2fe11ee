// The scenario language, and the client stack against the test game server
// over loopback TLS.
#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <string>
#include <vector>

#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc_test_support.h"
#include "scenario_runner.h"
#include "testserver_process.h"
#include "tls_rpc_client.h"

namespace {

// Records what a scenario does.
class recording_io : public scenario_io {
  public:
    // Each call appends one line to events, so a test can compare the whole ordered sequence of
    // actions; send lines carry the payload as spaced hex.
    int send_packet(const char *service, const std::string &, const std::string &bytes) override {
        events.push_back(std::string("send ") + service + " " + hex(bytes));
        return 1;
    }
    void send_raw(const std::string &bytes) override { events.push_back("raw " + std::to_string(bytes.size())); }
    void set_answer_pings(bool on) override { events.push_back(on ? "pings on" : "pings off"); }
    void close_connection(const char *) override { events.push_back("close"); }
    void log(const std::string &text) override { events.push_back("log " + text); }
    void send_stray_responses(int id) override { events.push_back("stray " + std::to_string(id)); }
    // The clock and the connection number are plain fields, so a test sets the time and which
    // connection the scenario believes it is on.
    int64_t now_ms() override { return now; }
    int connection_number() override { return number; }
    std::vector<std::string> events;
    int64_t now = 0;
    int number = 1;
};

TEST(Scenario, ParseErrorsNameTheLine) {
    // Each script is paired with its exact error text; the two blank lines before "send nosuch"
    // show that line numbers count every line from 1.
    const std::pair<const char *, const char *> cases[] = {
        {"text \"unterminated", "line 1: unterminated quote"},
        {"\n\nsend nosuch a=1", "line 3: unknown service 'nosuch'"},
        {"send hpbar hp=x", "line 1: bad value 'x' for hp"},
        {"send hpbar bogus=1", "line 1: no field 'bogus' in palvent_rpc.hpbar_data"},
        {"handshake maybe", "line 1: unknown handshake fault 'maybe'"},
        {"on \"x\" wait \"y\"", "line 1: a rule cannot wait or sleep"},
        {"dance", "line 1: cannot read statement 'dance'"},
        {"text \"\\q\"", "line 1: unknown escape \\q"},
        {"repeat 0 text \"x\"", "line 1: repeat takes a count from 1 to 100000"},
        {"repeat 2 wait \"x\"", "line 1: repeat cannot wait, sleep or repeat"},
        {"repeat 2 repeat 2 text \"x\"", "line 1: repeat cannot wait, sleep or repeat"},
        {"packet a b", "line 1: cannot read statement 'packet'"},
        {"connection 0 close", "line 1: connection takes a connection number from 1"},
        {"connection 2 dance", "line 1: cannot read statement 'dance'"},
        {"connection x handshake reject", "line 1: connection takes a connection number from 1"},
        {"connection 2 handshake maybe", "line 1: unknown handshake fault 'maybe'"},
    };
    // A fresh scenario and error string are used for each case, so nothing from one case carries
    // into the next.
    for (const auto &c : cases) {
        scenario s;
        std::string error;
        EXPECT_EQ(0, parse_scenario(c.first, s, error)) << c.first;
        EXPECT_EQ(c.second, error) << c.first;
    }
}

TEST(Scenario, DemoWorldParses) {
    scenario s;
    std::string error;
    ASSERT_EQ(1, parse_scenario(demo_world_scenario, s, error)) << error;
    EXPECT_FALSE(s.steps.empty());
    EXPECT_FALSE(s.rules.empty());
}

// Every hostile case parses, plays to its end without waiting for the
// player (only "all" waits before its damaged frames), and sends what it
// names: raw packets, stray answers, repeated statements.
TEST(Scenario, HostileCasesParseAndPlay) {
    std::vector<std::string> names = hostile_case_names();
    ASSERT_FALSE(names.empty());
    // An unknown case name gives an empty script, not an error.
    EXPECT_TRUE(hostile_case_scenario("no_such_case").empty());
    names.push_back("all");
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        scenario s;
        std::string error;
        ASSERT_EQ(1, parse_scenario(hostile_case_scenario(name), s, error)) << error;
        recording_io io;
        scenario_runner r(s, io);
        // The first tick plays up to the point where a command is needed; "Hostile" is then given.
        // Only the "all" case still needs "continue" after that before it finishes.
        r.tick();
        r.on_command("Hostile");
        r.tick();
        if (name == "all") {
            EXPECT_FALSE(r.finished());
            r.on_command("continue");
            r.tick();
        }
        EXPECT_TRUE(r.finished());
        // rfind with position 0 returns 0 only when the string starts with the prefix, so the last
        // event must be the DONE log line.
        EXPECT_EQ(io.events.back().rfind("log HOSTILE DONE ", 0), 0u) << io.events.back();
    }
    scenario s;
    std::string error;
    // A raw packet with an unknown service and escaped bytes, one stray answer, and three repeats
    // of a kvp send give five events. The first repeat and the last are identical.
    ASSERT_EQ(1,
              parse_scenario("packet \"no/such\" \"x.y\" \"\\x01\\x02\"\nstray 7\nrepeat 3 kvp k \"v\"\n", s, error))
        << error;
    recording_io io;
    scenario_runner r(s, io);
    r.tick();
    ASSERT_EQ(io.events.size(), 5u);
    EXPECT_EQ(io.events[0], "send no/such 01 02");
    EXPECT_EQ(io.events[1], "stray 7");
    EXPECT_EQ(io.events[2], io.events[4]);
}

TEST(Scenario, ShippedScenarioFilesParse) {
    std::string dir = std::string(PALVENT_SOURCE_DIR) + "/tools/testserver/scenarios";
    std::string listing;
    // The shell expands the glob and ls prints one path per line. If no file matches, the exit
    // code is non-zero and the test fails.
    ASSERT_EQ(0, run_command("ls " + dir + "/*.txt", &listing));
    size_t start = 0, files = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        std::string path = listing.substr(start, end - start);
        // The last line may have no newline; find then gives npos, and start jumps to the end
        // after that line.
        start = end == std::string::npos ? listing.size() : end + 1;
        if (path.empty())
            continue;
        scenario s;
        std::string error;
        EXPECT_EQ(1, parse_scenario(read_file(path), s, error)) << path << ": " << error;
        files++;
    }
    EXPECT_GT(files, 0u);
}

TEST(Scenario, RunsStepsWaitsAndAnswersFromRules) {
    scenario s;
    std::string error;
    // The rules and the handshake line come after the steps yet still apply: rules answer
    // commands, and the handshake line sets a flag instead of adding a step.
    ASSERT_EQ(1, parse_scenario("# comment\n"
                                "text \"a\\e[1mb\"\n"
                                "wait \"go *\"\n"
                                "sleep 100\n"
                                "send hpbar hp=3\n"
                                "pings off\n"
                                "fault crc\n"
                                "close\n"
                                "text \"never\"\n"
                                "on \"say *\" text \"{args}!\"\n"
                                "on \"say *\" kvp event \"x\"\n"
                                "on \"*\" text \"huh\"\n"
                                "handshake short_nonce\n",
                                s, error))
        << error;
    EXPECT_TRUE(s.handshake.short_nonce);
    recording_io io;
    scenario_runner r(s, io);
    r.tick();
    ASSERT_EQ(1u, io.events.size());
    // "\e" becomes byte 1B: field 1, length 6, then "a", ESC, "[1m", "b".
    EXPECT_EQ("send text_block 0A 06 61 1B 5B 31 6D 62", io.events[0]);
    EXPECT_TRUE(r.is_waiting());
    // "say hi there" fires both "say *" rules in order, with {args} as "hi there", but not the "*"
    // rule. The other two commands add a single "huh", and "GO north" ends the wait despite its
    // upper case.
    r.on_command("say hi there");
    r.on_command("dance");
    r.on_command("GO north");
    ASSERT_EQ(4u, io.events.size());
    EXPECT_EQ("send text_block 0A 09 68 69 20 74 68 65 72 65 21", io.events[1]);
    EXPECT_EQ("send kvp 0A 05 65 76 65 6E 74 12 01 78", io.events[2]);
    EXPECT_EQ("send text_block 0A 03 68 75 68", io.events[3]);
    EXPECT_FALSE(r.is_waiting());
    r.tick();
    // The 100 ms sleep began when the wait ended at time 0, so nothing runs until now reaches 100.
    EXPECT_EQ(4u, io.events.size()); // still sleeping
    io.now = 100;
    r.tick();
    // After close the script ends, so "never" is not sent. The fault is sent as raw bytes, and
    // their count is compared.
    EXPECT_TRUE(r.finished());
    const std::vector<std::string> tail(io.events.end() - 4, io.events.end());
    EXPECT_EQ((std::vector<std::string>{"send hpbar 08 03", "pings off",
                                        "raw " + std::to_string(scenario_fault_bytes("crc").size()), "close"}),
              tail);
}

// "connection N" plays its statement on the N-th connection only: the first
// connection is dropped after its wait, the second logs off instead, a third
// is refused; a wait inside it waits as any other.
TEST(Scenario, ConnectionNumberPicksTheStatements) {
    // A statement marked with a connection number runs only on that connection; unmarked
    // statements run on every connection.
    const char *text = "connection 3 log \"refused\"\n"
                       "connection 3 close\n"
                       "log \"hello\"\n"
                       "connection 2 wait \"look\"\n"
                       "connection 1 close\n"
                       "connection 2 log \"logoff\"\n"
                       "log \"end\"\n";
    scenario s;
    std::string error;
    ASSERT_EQ(1, parse_scenario(text, s, error)) << error;
    const struct {
        int number;
        std::vector<std::string> before_look, after_look;
    } rows[] = {
        {1, {"log hello", "close"}, {}},
        {2, {"log hello"}, {"log logoff", "log end"}},
        {3, {"log refused", "close"}, {}},
        {4, {"log hello", "log end"}, {}},
    };
    // Connection 4 has no statements of its own: it skips the wait meant for connection 2 and runs
    // straight through the shared logs.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.number);
        recording_io io;
        io.number = row.number;
        scenario_runner r(s, io);
        r.tick();
        EXPECT_EQ(row.before_look, io.events);
        io.events.clear();
        // Connections 1 and 3 already closed before "look", so the command adds nothing; only
        // connection 2 was still waiting for it.
        r.on_command("look");
        EXPECT_EQ(row.after_look, io.events);
        EXPECT_TRUE(r.finished());
    }
}

TEST(Scenario, WaitAnswersStandInLaterStatements) {
    scenario s;
    std::string error;
    // {waitN} is replaced by the command that answered the N-th wait, here "Mira" and "pw". The
    // rule fills {wait2} only when it fires, after both waits.
    ASSERT_EQ(
        1, parse_scenario("wait \"*\"\nwait \"*\"\nkvp login \"{wait1}\"\non \"who\" text \"{wait2}\"\n", s, error))
        << error;
    recording_io io;
    scenario_runner r(s, io);
    r.tick();
    r.on_command("Mira");
    // "Mira" answers only the first wait, so nothing is sent yet.
    EXPECT_TRUE(io.events.empty());
    r.on_command("pw");
    r.on_command("who");
    ASSERT_EQ(2u, io.events.size());
    EXPECT_EQ("send kvp 0A 05 6C 6F 67 69 6E 12 04 4D 69 72 61", io.events[0]);
    EXPECT_EQ("send text_block 0A 02 70 77", io.events[1]);
}

TEST(Scenario, FaultBytesBreakTheChannel) {
    // Each fault's bytes must be refused by the framer with the same corruption text.
    const std::pair<const char *, const char *> faults[] = {
        {"crc", "block unframer failure 2 - receive data corruption"},
        {"header", "block unframer failure 2 - receive data corruption"},
        {"length", "block unframer failure 2 - receive data corruption"},
    };
    for (const auto &f : faults) {
        std::string bytes = scenario_fault_bytes(f.first);
        vesk_proto_framer framer;
        // take_block returns 0 and sets failure_text instead of producing a block.
        framer.rx_store_framed_bytes(bytes.data(), (uint32_t)bytes.size());
        rpc_block b;
        EXPECT_EQ(0, framer.take_block(b)) << f.first;
        ASSERT_NE(nullptr, framer.failure_text()) << f.first;
        EXPECT_STREQ(f.second, framer.failure_text()) << f.first;
    }
}

TEST(Scenario, GlobMatch) {
    // Matching ignores case, "*" also matches empty text, "?" matches one character, and the
    // pattern must cover the whole text.
    EXPECT_TRUE(glob_match("say *", "SAY hello"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("l?ok", "look"));
    EXPECT_FALSE(glob_match("look", "look around"));
    EXPECT_TRUE(glob_match("*a*b", "xxaxxb"));
}

// --- end to end over loopback TLS ---

class TestServer : public ::testing::Test {
  protected:
    // One client TLS context per test; TearDown stops the server before freeing the context.
    void SetUp() override { ctx = tls_client_context(); }
    void TearDown() override {
        server.stop();
        SSL_CTX_free(ctx);
    }
    // An empty script passes no --scenario, so the server plays its default world; any other text
    // is written to s.txt in a fresh temporary directory.
    bool start(const std::string &scenario_text) {
        std::vector<std::string> args;
        if (!scenario_text.empty()) {
            std::string path = temp_dir() + "/s.txt";
            write_file(path, scenario_text);
            args = {"--scenario", path};
        }
        return server.start(args);
    }
    std::unique_ptr<tls_rpc_client> connect() {
        // Each client gets its own authenticated channel, made from the cached test keys.
        return std::unique_ptr<tls_rpc_client>(new tls_rpc_client(server.port, ctx, client_channel()));
    }
    testserver_process server;
    SSL_CTX *ctx = nullptr;
};

class text_collector : public vesk_rpc_channel_packet_handler<vesk_client_rpc::text_block> {
  public:
    // Appends the text of every text_block received to the caller's string, so that string must
    // outlive the handler.
    explicit text_collector(std::string &all) : vesk_rpc_channel_packet_handler("text_block"), all(all) {}
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::text_block &m) override {
        all += m.text();
    }
    std::string &all;
};

TEST_F(TestServer, DemoWorldGreetsAndAnswers) {
    ASSERT_TRUE(start(""));
    auto c = connect();
    std::string text;
    c->stack().iface().register_packet_handler(new text_collector(text));
    // On failure, close_reason is printed to show why authentication did not complete.
    ASSERT_TRUE(c->run_until([&] { return c->stack().is_authenticated(); }, 5000)) << c->close_reason;
    EXPECT_EQ(1, c->connect_calls);
    EXPECT_EQ("", c->connect_failure);
    EXPECT_STREQ("palvent test server", c->stack().peer_name());
    ASSERT_TRUE(c->run_until([&] { return text.find("known? ") != std::string::npos; }, 5000));
    EXPECT_NE(std::string::npos, text.find("\x1b[1m\x1b[36m"));
    vesk_client_rpc::text_block cmd;
    cmd.set_text("Mira\n");
    ASSERT_EQ(1, c->stack().iface().tx_send_packet("text_block", cmd));
    // The password prompt is matched together with the bytes that follow it, exactly as the server
    // prints them.
    ASSERT_TRUE(c->run_until([&] { return text.find("Password: \xff\xfe\x01") != std::string::npos; }, 5000));
    cmd.set_text("secret\n");
    ASSERT_EQ(1, c->stack().iface().tx_send_packet("text_block", cmd));
    ASSERT_TRUE(c->run_until([&] { return text.find("The Crossroads") != std::string::npos; }, 5000));
    EXPECT_NE(std::string::npos, text.find("\xff\xfd\x01\n\x1b[32mWelcome to Sable Rune, Mira."));
    // The next wait compares the first and last positions of the signpost text; they differ only
    // once the room has been printed twice.
    cmd.set_text("look\n");
    ASSERT_EQ(1, c->stack().iface().tx_send_packet("text_block", cmd));
    // The arrival showed the room once; "look" shows it again.
    ASSERT_TRUE(
        c->run_until([&] { return text.find("weathered signpost") != text.rfind("weathered signpost"); }, 5000));
    // The server logs each packet it receives; this checks that the command reached it unchanged.
    EXPECT_TRUE(server.wait_for("RECV text_block \"look\\n\"", 2000));
    cmd.set_text("quit\n");
    c->stack().iface().tx_send_packet("text_block", cmd);
    ASSERT_TRUE(c->run_until([&] { return c->closed; }, 5000));
    EXPECT_NE(std::string::npos, text.find("Farewell"));
}

// The demo world's "drop" closes the connection as a network failure would
// (no logoff event); the next connection plays the world from its start.
TEST_F(TestServer, DemoWorldDropClosesAndTheNextConnectionStartsAgain) {
    ASSERT_TRUE(start(""));
    auto c = connect();
    std::string text;
    c->stack().iface().register_packet_handler(new text_collector(text));
    ASSERT_TRUE(c->run_until([&] { return text.find("known? ") != std::string::npos; }, 5000)) << c->close_reason;
    vesk_client_rpc::text_block cmd;
    for (const char *line : {"Mira\n", "secret\n"}) {
        cmd.set_text(line);
        ASSERT_EQ(1, c->stack().iface().tx_send_packet("text_block", cmd));
    }
    ASSERT_TRUE(c->run_until([&] { return text.find("The Crossroads") != std::string::npos; }, 5000));
    cmd.set_text("drop\n");
    ASSERT_EQ(1, c->stack().iface().tx_send_packet("text_block", cmd));
    ASSERT_TRUE(c->run_until([&] { return c->closed; }, 5000));
    EXPECT_NE(std::string::npos, text.find("the world fades away"));
    // No "Farewell" shows that drop did not take the quit path.
    EXPECT_EQ(std::string::npos, text.find("Farewell"));
    auto again = connect();
    std::string second;
    again->stack().iface().register_packet_handler(new text_collector(second));
    ASSERT_TRUE(again->run_until([&] { return second.find("known? ") != std::string::npos; }, 5000))
        << again->close_reason;
    // The server's log tags lines with the connection number, so "[2] AUTH" shows the second
    // connection authenticating.
    EXPECT_TRUE(server.wait_for("[2] AUTH", 2000));
}

struct e2e_fault {
    const char *scenario;
    const char *failure;
};

TEST_F(TestServer, FaultsReachClientWithExactText) {
    const e2e_fault cases[] = {
        {"handshake nack \"no valid protocols\"\n", "server had no matching protocols: no valid protocols"},
        {"handshake short_nonce\n", "Bad Server Nonce"},
        {"handshake foreign_root\n", "Bad Server Public Key"},
        {"handshake bad_hash\n", "Invalid Login"},
        {"handshake reject\n", "Client Credentials Rejected"},
    };
    // Each fault needs its own script, so the server is restarted for every case and stopped at
    // the end of it.
    for (const e2e_fault &f : cases) {
        ASSERT_TRUE(start(f.scenario)) << f.scenario;
        auto c = connect();
        ASSERT_TRUE(c->run_until([&] { return c->closed; }, 8000)) << f.scenario;
        EXPECT_EQ(1, c->connect_calls) << f.scenario;
        // The handshake failure text must appear both as the connect failure and as the close
        // reason.
        EXPECT_EQ(f.failure, c->connect_failure) << f.scenario;
        EXPECT_EQ(f.failure, c->close_reason) << f.scenario;
        server.stop();
    }
}

TEST_F(TestServer, DamagedFrameAfterAuthenticationCloses) {
    // The fault comes after a text, so the handshake completes first: connect_failure stays empty
    // and only close_reason carries the framer's text.
    ASSERT_TRUE(start("text \"hello\"\nfault crc\n"));
    auto c = connect();
    ASSERT_TRUE(c->run_until([&] { return c->closed; }, 5000));
    EXPECT_EQ(1, c->connect_calls);
    EXPECT_EQ("", c->connect_failure);
    EXPECT_EQ("block unframer failure 2 - receive data corruption", c->close_reason);
}

TEST_F(TestServer, ServerAnswersPingTransactions) {
    ASSERT_TRUE(start("text \"x\"\n"));
    auto c = connect();
    ASSERT_TRUE(c->run_until([&] { return c->stack().is_authenticated(); }, 5000));
    // Repeated pulses drive the stack's keepalive so that a ping transaction is sent; the wait
    // then expects one successful round trip.
    for (int i = 0; i < 30; i++)
        c->stack().pulse();
    ASSERT_TRUE(c->run_until([&] { return c->keepalive_successes == 1; }, 5000));
    int my, my_avg, peer, peer_avg;
    c->stack().get_latency(my, my_avg, peer, peer_avg);
    EXPECT_TRUE(server.wait_for("RECV transaction rpc/ping", 2000));
}

TEST_F(TestServer, IgnoredPingsCloseWithKeepaliveTimeout) {
    ASSERT_TRUE(start("pings off\n"));
    auto c = connect();
    ASSERT_TRUE(c->run_until([&] { return c->stack().is_authenticated(); }, 5000));
    for (int i = 0; i < 30; i++)
        c->stack().pulse();
    // Waits until the server reports ignoring the ping; the result is deliberately not asserted.
    c->run_until([&] { return server.output().find("(ignored)") != std::string::npos; }, 3000);
    // Each pass advances the client one tick and pulses again, for at most 15 passes, until the
    // unanswered ping closes the connection.
    for (int i = 0; i < 15 && !c->closed; i++) {
        c->tick(1);
        c->stack().pulse();
    }
    // Exactly one keepalive failure, and it is the reason given for the close.
    EXPECT_EQ(1, c->keepalive_failures);
    EXPECT_EQ("rpc keepalive timeout", c->close_reason);
}

} // namespace
