// One handler class per service of the server.
#include "session/receive_dispatch_handlers.h"

#include "core/log.h"
#include "rpc/vesk_server_rpc_socket.h"

namespace {

// Each handler class ties one message type to a single call on the receive targets. The service
// name it answers to is not fixed here; it comes in through the inherited constructor at
// registration.
class pvl_rpc_receive_text_command : public pv_rpc_receive_handler<vesk_client_rpc::text_block> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_client_rpc::text_block &m) override {
        // The text goes on as a pointer and a length rather than as a C string, so bytes after an
        // embedded zero still reach the dispatch. The size is narrowed to int.
        targets.dispatch->process_tagged_rx_text(m.text().data(), static_cast<int>(m.text().size()));
    }
};

class pvl_rpc_receive_kv_pair : public pv_rpc_receive_handler<vesk_client_rpc::generic_kv_event> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    void deliver(const vesk_client_rpc::generic_kv_event &m) override {
        // The key, the string value and the integer value are all passed together. This handler
        // does not choose between the two values.
        targets.dispatch->process_kv_pair(m.key().c_str(), m.kvalue().c_str(), m.ivalue());
    }
};

class pvl_rpc_receive_skystate : public pv_rpc_receive_handler<palvent_rpc::sky_and_time> {
  public:
    using pv_rpc_receive_handler::pv_rpc_receive_handler;
    // Sky state, popup windows and terrain tables go to targets.panels with the whole message; the
    // other services go to targets.dispatch.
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
        // The order is hp, max hp, mana, max mana, move, max move, and process_hpbar receives it
        // in that order. If bar_value_count were above six, the extra entries would be zero; below
        // six, this line fails to compile.
        int values[tagged_panels::bar_value_count] = {m.hp(), m.max_hp(), m.mana(), m.max_mana(), m.move(), m.max_move()};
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
        // The five icon flags keep this fixed order. As with the bar values, a larger icon_count
        // zero-fills the rest and a smaller one does not compile.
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
        string_buffer reason;
        // control_music_playout reports failure through its return value and fills reason. The
        // reason is logged only at log level 1 or higher, and nothing else is done with the
        // packet.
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

// Allocates a handler of type H with new and hands it to the channel. This handler's success value
// is whatever register_packet_handler returns.
template <class H> int add(vesk_rpc_channel_interface &channel, const char *service, const receive_targets &t) {
    return channel.register_packet_handler(new H(service, t));
}

} // namespace

int register_receive_handlers(vesk_rpc_channel_interface &channel, const receive_targets &t) {
    // ok starts at 1 and is combined with each result by bitwise &=. That does not short-circuit,
    // so all eleven registrations run even after one fails. A registration returning 2 would still
    // clear ok, because 1 & 2 is 0.
    int ok = 1;
    // Each string is the service name its handler is registered under.
    ok &= add<pvl_rpc_receive_text_command>(channel, "text_block", t);
    ok &= add<pvl_rpc_receive_kv_pair>(channel, "kvp", t);
    ok &= add<pvl_rpc_receive_skystate>(channel, "skystate", t);
    ok &= add<pvl_rpc_receive_popup_window_create>(channel, "popup_window_create", t);
    ok &= add<pvl_rpc_receive_hpbar_data>(channel, "hpbar", t);
    ok &= add<pvl_rpc_receive_enemy_hp_data>(channel, "enemyhp", t);
    ok &= add<pvl_rpc_receive_icon_bar_data>(channel, "iconbar", t);
    ok &= add<pvl_rpc_receive_audio_playout_data>(channel, "sound", t);
    ok &= add<pvl_rpc_receive_music_playout_data>(channel, "music", t);
    ok &= add<pvl_rpc_receive_channel_send_data>(channel, "channelsend", t);
    ok &= add<pvl_rpc_receive_room_terrain_metadata>(channel, "room_terrain_metadata", t);
    return ok;
}

namespace {
// One context is shared by every call of rpc_channel_connected_callback.
// set_receive_connect_context must store it before a connection completes; otherwise the callback
// only logs an error.
receive_connect_context *connect_context = nullptr;
}

void set_receive_connect_context(receive_connect_context *context) { connect_context = context; }

// Has the plain-function shape of a connect callback and forwards to receive_channel_connected
// with the stored context and the socket's channel stack.
void rpc_channel_connected_callback(vesk_server_rpc_socket *socket, const char *server_user_name,
                                    const char *failure_reason) {
    receive_channel_connected(connect_context, &socket->channel_stack(), server_user_name, failure_reason);
}

void receive_channel_connected(receive_connect_context *context, rpc_channel_stack *stack,
                               const char *server_user_name, const char *failure_reason) {
    // With no context there is nowhere to report the outcome or send packets, so nothing is
    // registered.
    if (!context) {
        if (log_level >= 1)
            log_printf("Error in rpc_channel_connected_callback(), no receiver set.\n");
        return;
    }
    // Any non-null failure_reason counts as a failure, even when a user name came with it. reports
    // hears only the fixed text "connection failed", not the reason, and no handlers are
    // registered.
    if (failure_reason) {
        if (log_level >= 1)
            log_printf("rpc_channel_connected_callback reported connect fail, reason '%s'\n", failure_reason);
        if (context->reports)
            context->reports->connect_failed("connection failed");
        return;
    }
    // A null user name is logged as an empty string.
    if (log_level >= 1)
        log_printf("Client got server username '%s'\n", server_user_name ? server_user_name : "");
    // channel_authenticated is reported before handler registration and whether or not a dispatch
    // is set.
    if (context->reports)
        context->reports->channel_authenticated();
    // Without a receiver (the window is gone) packets are left unhandled
    // rather than delivered to nothing.
    if (context->targets.dispatch)
        register_receive_handlers(stack->iface(), context->targets);
}
