// Handlers a program registers on a channel interface by service name:
// packet handlers (one-way messages) and transaction handlers (requests that
// get one response). The templates check the type name and parse the payload
// before the program's code sees the message.
#pragma once

#include <cstdint>
#include <string>

#include "core/library_code_notify.h"
#include "rpc/rpc_block.h"
#include "rpc/rpc_support.h"

class vesk_rpc_channel_interface;

// The full type name ("package.message") of a generated message class.
template <class T> const std::string &rpc_type_name() {
    static const std::string name = T::default_instance().GetTypeName();
    return name;
}

// Type check and parse shared by the handlers and outgoing transactions;
// who names the class in its reports.
template <class T>
int rpc_try_extract_proto(const char *who, const std::string &expected, const rpc_frameinfo &info,
                          const char *payload, uint32_t length, T &out) {
    if (!rpc_util::word_equal(info.proto_name().c_str(), expected.c_str())) {
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_CHANNEL_INTERFACE,
                             "Error in %s::try_extract_proto(), expected proto type '%s', got type '%s'.", who,
                             expected.c_str(), info.proto_name().c_str());
        return 0;
    }
    if (payload && !out.ParseFromArray(payload, (int)length)) {
        library_code_notifyf(NOTIFY_PERR, SOURCE_VESK_RPC_CHANNEL_INTERFACE,
                             "Error in %s::try_extract_proto(), parse failed for type '%s'.", who, expected.c_str());
        return 0;
    }
    return 1;
}

class vesk_rpc_channel_packet_handler_base {
  public:
    vesk_rpc_channel_packet_handler_base(const char *service, const std::string &type)
        : service_name(service ? service : ""), has_name(service != nullptr), expected_type(type) {}
    virtual ~vesk_rpc_channel_packet_handler_base() = default;
    virtual void handle(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, const char *payload,
                        uint32_t length) = 0;

    std::string service_name;
    bool has_name;
    std::string expected_type;
};

template <class T> class vesk_rpc_channel_packet_handler : public vesk_rpc_channel_packet_handler_base {
  public:
    explicit vesk_rpc_channel_packet_handler(const char *service)
        : vesk_rpc_channel_packet_handler_base(service, rpc_type_name<T>()) {}
    void handle(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, const char *payload,
                uint32_t length) override {
        T msg;
        if (rpc_try_extract_proto("vesk_rpc_channel_packet_handler", expected_type, info, payload, length, msg))
            do_packet_handler(iface, info, msg);
    }
    virtual void do_packet_handler(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, T &msg) = 0;
};

class vesk_rpc_channel_transaction_handler_base {
  public:
    vesk_rpc_channel_transaction_handler_base(const char *service, const std::string &type)
        : service_name(service ? service : ""), has_name(service != nullptr), expected_type(type) {}
    virtual ~vesk_rpc_channel_transaction_handler_base() = default;
    virtual void handle(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, const char *payload,
                        uint32_t length) = 0;

    std::string service_name;
    bool has_name;
    std::string expected_type;
};

// Sends the response, or a failure response when do_transaction sets a
// non-zero error code. Defined after the interface (see the .h below).
template <class Req, class Resp>
class vesk_rpc_channel_transaction_handler : public vesk_rpc_channel_transaction_handler_base {
  public:
    explicit vesk_rpc_channel_transaction_handler(const char *service)
        : vesk_rpc_channel_transaction_handler_base(service, rpc_type_name<Req>()) {}
    void handle(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, const char *payload,
                uint32_t length) override;
    virtual void do_transaction(vesk_rpc_channel_interface *iface, const rpc_frameinfo &info, const Req &request,
                                Resp &response, int &error_code, std::string &error_text) = 0;
};
