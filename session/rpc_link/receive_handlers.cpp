// Packet handlers into the received-message dispatch.
#include "session/rpc_link/receive_handlers.h"

#include "rpc/proto/palvent_rpc.pb.h"
#include "rpc/proto/vesk_client_rpc.pb.h"
#include "rpc/vesk_rpc_channel_interface.h"
#include "session/receive_dispatch.h"

namespace {

// Base of every handler in this file. It passes the service name to the channel's packet handler
// base and keeps the dispatch that every subclass calls. T is the message type do_packet_handler
// receives.
template <class T> class dispatch_handler : public vesk_rpc_channel_packet_handler<T> {
  public:
    dispatch_handler(const char *service, receive_dispatch *dispatch)
        : vesk_rpc_channel_packet_handler<T>(service), dispatch(dispatch) {}

  protected:
    // Not owned here. Each packet calls through this pointer without a check, so the dispatch must
    // outlive the handlers the channel holds.
    receive_dispatch *dispatch;
};

class pvl_rpc_receive_text_command : public dispatch_handler<vesk_client_rpc::text_block> {
  public:
    using dispatch_handler::dispatch_handler;
    // The channel and the frame info are ignored; only the message is used.
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, vesk_client_rpc::text_block &m) override {
        // A pointer and a length rather than a C string, so embedded zero bytes are kept.
        dispatch->process_tagged_rx_text(m.text().data(), (int)m.text().size());
    }
};

class pvl_rpc_receive_kv_pair : public dispatch_handler<vesk_client_rpc::generic_kv_event> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::generic_kv_event &m) override {
        // The string and integer values go on together with the key; no choice is made between
        // them here.
        dispatch->process_kv_pair(m.key().c_str(), m.kvalue().c_str(), m.ivalue());
    }
};

class pvl_rpc_receive_hpbar_data : public dispatch_handler<palvent_rpc::hpbar_data> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, palvent_rpc::hpbar_data &m) override {
        // Six values in fixed order: hp, max hp, mana, max mana, move, max move. The size is a
        // plain literal, so it must match what process_hpbar reads.
        int values[6] = {m.hp(), m.max_hp(), m.mana(), m.max_mana(), m.move(), m.max_move()};
        dispatch->process_hpbar(values);
    }
};

class pvl_rpc_receive_enemy_hp_data : public dispatch_handler<palvent_rpc::enemy_hp_data> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, palvent_rpc::enemy_hp_data &m) override {
        dispatch->process_enemy_hp(m.enemy_name().c_str(), m.hp_percent());
    }
};

class pvl_rpc_receive_icon_bar_data : public dispatch_handler<palvent_rpc::icon_bar_data> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &, palvent_rpc::icon_bar_data &m) override {
        // Five flags in fixed order, from unarmed to sickening touch. process_icon_bar must read
        // exactly five.
        int flags[5] = {m.unarmed(), m.asleep(), m.burning_hands(), m.shocking_grasp(), m.sickening_touch()};
        dispatch->process_icon_bar(flags);
    }
};

class pvl_rpc_receive_audio_playout_data : public dispatch_handler<vesk_client_rpc::audio_playout_data> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::audio_playout_data &m) override {
        // Only the clip's file name is passed on.
        dispatch->process_sound(m.short_clip_filename().c_str());
    }
};

class pvl_rpc_receive_channel_send_data : public dispatch_handler<vesk_client_rpc::channel_send_data> {
  public:
    using dispatch_handler::dispatch_handler;
    void do_packet_handler(vesk_rpc_channel_interface *, const rpc_frameinfo &,
                           vesk_client_rpc::channel_send_data &m) override {
        // The channel name comes first and the sent message second.
        dispatch->process_channel_send(m.channel_name().c_str(), m.sent_message().c_str());
    }
};

} // namespace

// Registers seven handlers, each built with new and each keeping the same dispatch pointer. No
// handler here takes panels, so skystate, popup_window_create, music and room_terrain_metadata are
// not registered by this overload.
void register_receive_handlers(vesk_rpc_channel_interface &iface, receive_dispatch *dispatch) {
    iface.register_packet_handler(new pvl_rpc_receive_text_command("text_block", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_kv_pair("kvp", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_hpbar_data("hpbar", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_enemy_hp_data("enemyhp", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_icon_bar_data("iconbar", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_audio_playout_data("sound", dispatch));
    iface.register_packet_handler(new pvl_rpc_receive_channel_send_data("channelsend", dispatch));
}
