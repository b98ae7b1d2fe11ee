// One handler class per service of the server.
#include "session/tagged/receive_dispatch_handlers.h"

#include "core/log.h"
#include "rpc/rpc_service_table.h"
#include "rpc/vesk_server_rpc_socket.h"

#include <cstring>
#include <string>

namespace {

// Each handler inherits its (service, targets) constructor and overrides deliver() for one message
// type. It hands the message's fields to the dispatch or the panels. The text length is narrowed
// to int.
class pvl_rpc_receive_text_command : public pv_rpc_receive_handler<vesk_client_rpc::text_block> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_client_rpc::text_block &m) override {
        targets.dispatch->process_tagged_rx_text(m.text().data(), static_cast<int>(m.text().size()));
    }
};

class pvl_rpc_receive_kv_pair : public pv_rpc_receive_handler<vesk_client_rpc::generic_kv_event> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    // An empty kvalue string reaches process_kv_pair as "", which passes it on to the event as
    // nullptr.
    void deliver(const vesk_client_rpc::generic_kv_event &m) override {
        targets.dispatch->process_kv_pair(m.key().c_str(), m.kvalue().c_str(), m.ivalue());
    }
};

class pvl_rpc_receive_skystate : public pv_rpc_receive_handler<palvent_rpc::sky_and_time> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::sky_and_time &m) override { targets.panels->set_sky_and_time(m); }
};

class pvl_rpc_receive_popup_window_create : public pv_rpc_receive_handler<palvent_rpc::popup_window> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::popup_window &m) override { targets.panels->create_popup_window(m); }
};

class pvl_rpc_receive_hpbar_data : public pv_rpc_receive_handler<palvent_rpc::hpbar_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::hpbar_data &m) override {
        // The order hp, max hp, mana, max mana, move, max move must match what process_hpbar and
        // the panels read.
        int values[tagged_panels::bar_value_count] = {m.hp(),       m.max_hp(), m.mana(),
                                                      m.max_mana(), m.move(),   m.max_move()};
        targets.dispatch->process_hpbar(values);
    }
};

class pvl_rpc_receive_enemy_hp_data : public pv_rpc_receive_handler<palvent_rpc::enemy_hp_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::enemy_hp_data &m) override {
        targets.dispatch->process_enemy_hp(m.enemy_name().c_str(), m.hp_percent());
    }
};

class pvl_rpc_receive_icon_bar_data : public pv_rpc_receive_handler<palvent_rpc::icon_bar_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::icon_bar_data &m) override {
        // The order of these five flags is the order of the status bar's icons.
        int flags[tagged_panels::icon_count] = {m.unarmed(), m.asleep(), m.burning_hands(), m.shocking_grasp(),
                                                m.sickening_touch()};
        targets.dispatch->process_icon_bar(flags);
    }
};

class pvl_rpc_receive_audio_playout_data : public pv_rpc_receive_handler<vesk_client_rpc::audio_playout_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_client_rpc::audio_playout_data &m) override {
        targets.dispatch->process_sound(m.short_clip_filename().c_str());
    }
};

class pvl_rpc_receive_music_playout_data : public pv_rpc_receive_handler<vesk_soundpack_rpc::music_playout_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_soundpack_rpc::music_playout_data &m) override {
        // control_music_playout fills `reason` when it fails. The failure is only logged, and the
        // message is not handled further.
        string_buffer reason;
        if (!targets.panels->control_music_playout(m, reason) && log_level >= 1)
            log_printf("Error in vesk_mw::process_rx_music_playout_data(), failure reason '%s'.\n", reason.c_str());
    }
};

class pvl_rpc_receive_channel_send_data : public pv_rpc_receive_handler<vesk_client_rpc::channel_send_data> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_client_rpc::channel_send_data &m) override {
        targets.dispatch->process_channel_send(m.channel_name().c_str(), m.sent_message().c_str());
    }
};

class pvl_rpc_receive_room_terrain_metadata : public pv_rpc_receive_handler<palvent_rpc::room_terrain_metadata> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const palvent_rpc::room_terrain_metadata &m) override { targets.panels->set_terrain_table(m); }
};

// Builds a handler of type H on the heap and gives the pointer to the caller.
// register_receive_handlers passes it straight to the channel.
template <class H> vesk_rpc_channel_packet_handler_base *make(const char *service, const receive_targets &t) {
    return new H(service, t);
}
// A default message is built only to ask its type name. This lets the table's type be checked
// against the service table.
template <class M> std::string type_of() { return M().GetTypeName(); }

// The handler of each service the server sends; which services those are,
// and the message each carries, the service table says.
struct handler_maker {
    // The service name as it appears in the service table, compared with strcmp.
    const char *service;
    // Builds this service's handler.
    vesk_rpc_channel_packet_handler_base *(*make)(const char *service, const receive_targets &t);
    // The type name of the message the handler expects.
    std::string (*message_type)();
};

// Each service has at most one entry. find_maker returns the first match, so a second entry with
// the same name would never be used.
const handler_maker handler_makers[] = {
    {"text_block", make<pvl_rpc_receive_text_command>, type_of<vesk_client_rpc::text_block>},
    {"kvp", make<pvl_rpc_receive_kv_pair>, type_of<vesk_client_rpc::generic_kv_event>},
    {"skystate", make<pvl_rpc_receive_skystate>, type_of<palvent_rpc::sky_and_time>},
    {"popup_window_create", make<pvl_rpc_receive_popup_window_create>, type_of<palvent_rpc::popup_window>},
    {"hpbar", make<pvl_rpc_receive_hpbar_data>, type_of<palvent_rpc::hpbar_data>},
    {"enemyhp", make<pvl_rpc_receive_enemy_hp_data>, type_of<palvent_rpc::enemy_hp_data>},
    {"iconbar", make<pvl_rpc_receive_icon_bar_data>, type_of<palvent_rpc::icon_bar_data>},
    {"sound", make<pvl_rpc_receive_audio_playout_data>, type_of<vesk_client_rpc::audio_playout_data>},
    {"music", make<pvl_rpc_receive_music_playout_data>, type_of<vesk_soundpack_rpc::music_playout_data>},
    {"channelsend", make<pvl_rpc_receive_channel_send_data>, type_of<vesk_client_rpc::channel_send_data>},
    {"room_terrain_metadata", make<pvl_rpc_receive_room_terrain_metadata>,
     type_of<palvent_rpc::room_terrain_metadata>},
};

// A linear search by exact name; it returns nullptr when no entry matches. `service` must not be
// null.
const handler_maker *find_maker(const char *service) {
    for (const handler_maker &m : handler_makers)
        if (!std::strcmp(m.service, service))
            return &m;
    return nullptr;
}

} // namespace

// A null or unknown service gives an empty string.
std::string receive_handler_message_type(const char *service) {
    const handler_maker *m = service ? find_maker(service) : nullptr;
    return m ? m->message_type() : std::string();
}

// Walks the service table and keeps only packet services that come from the server. A missing
// handler, or a message type that differs from the table's type_name, is logged and clears `ok`,
// but the other services are still registered.
int register_receive_handlers(vesk_rpc_channel_interface &channel, const receive_targets &t) {
    int ok = 1;
    for (int i = 0; i < rpc_service_count; i++) {
        const rpc_service_desc &d = rpc_service_table[i];
        if (d.kind != service_packet || d.direction == dir_client_to_server)
            continue;
        const handler_maker *m = find_maker(d.service);
        // message_type() builds a message each time, so this check costs one construction for each
        // service.
        if (!m || m->message_type() != d.type_name) {
            if (log_level > 0)
                log_printf("Error in register_receive_handlers(), no handler for service '%s' of type '%s'.\n",
                           d.service, d.type_name);
            ok = 0;
            continue;
        }
        // Any failed registration also makes the result 0. The result is 1 only if every
        // server-sent packet service got its handler.
        ok &= channel.register_packet_handler(m->make(d.service, t));
    }
    return ok;
}

namespace {
// Set by set_receive_connect_context and read by the connect callback. It is null until set, and
// then the callback only logs.
receive_connect_context *connect_context = nullptr;
}

void set_receive_connect_context(receive_connect_context *context) { connect_context = context; }

// Passes the socket's channel stack, together with the stored context, to
// receive_channel_connected.
void rpc_channel_connected_callback(vesk_server_rpc_socket *socket, const char *server_user_name,
                                    const char *failure_reason) {
    receive_channel_connected(connect_context, &socket->channel_stack(), server_user_name, failure_reason);
}

void receive_channel_connected(receive_connect_context *context, rpc_channel_stack *stack,
                               const char *server_user_name, const char *failure_reason) {
    // Without a context there is nothing to report to or register with, so the connect result is
    // only logged.
    if (!context) {
        if (log_level >= 1)
            log_printf("Error in rpc_channel_connected_callback(), no receiver set.\n");
        return;
    }
    // A non-null failure_reason means the connect failed. It is reported when a report target
    // exists, and no handlers are registered.
    if (failure_reason) {
        if (log_level >= 1)
            log_printf("rpc_channel_connected_callback reported connect fail, reason '%s'\n", failure_reason);
        if (context->reports)
            context->reports->connect_failed(failure_reason);
        return;
    }
    // On success a null user name is logged as empty. Authentication is reported before the
    // handlers are registered.
    if (log_level >= 1)
        log_printf("Client got server username '%s'\n", server_user_name ? server_user_name : "");
    if (context->reports)
        context->reports->channel_authenticated();
    // Without a receiver (the window is gone) packets are left unhandled
    // rather than delivered to nothing.
    if (context->targets.dispatch)
        register_receive_handlers(stack->iface(), context->targets);
}
