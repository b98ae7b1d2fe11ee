// Outgoing transactions: a request with its service name and time-out that
// completes exactly once, with the response, the peer's failure response,
// a parse failure (4) or a time-out (30).
#pragma once

#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

#include "rpc/vesk_rpc_channel_handlers.h"

// Type-free side of a transaction: it is ended by handle_response or handle_timeout, and
// request_message gives the message to send; the result fields hold the outcome that the
// subclass's completion reads.
class vesk_rpc_channel_transaction_private_base {
  public:
    // A null service name is stored as the empty string.
    explicit vesk_rpc_channel_transaction_private_base(const char *service) : service_name(service ? service : "") {}
    virtual ~vesk_rpc_channel_transaction_private_base() = default;
    virtual void handle_response(const rpc_frameinfo &info, const char *payload, uint32_t length) = 0;
    virtual void handle_timeout() = 0;
    virtual const google::protobuf::MessageLite &request_message() = 0;

    // Stays 0 on success; only the failure paths set it, together with result_text.
    int result_code = 0;
    std::string result_text;
    std::string service_name;
    uint32_t transaction_id = 0;
    int timeout_ms = 15000; // negative: no time-out
    // Starts at the same 15000 ms as timeout_ms.
    int time_left_ms = 15000;
};

template <class Req, class Resp>
class vesk_rpc_channel_transaction_base : public vesk_rpc_channel_transaction_private_base {
  public:
    explicit vesk_rpc_channel_transaction_base(const char *service)
        : vesk_rpc_channel_transaction_private_base(service) {}

    // A nonzero error code in the frame wins over the payload, which is then not parsed; every
    // branch ends in on_complete.
    void handle_response(const rpc_frameinfo &info, const char *payload, uint32_t length) override {
        if (info.error_code() != 0) {
            result_code = info.error_code();
            result_text = info.failure_message();
        } else if (!rpc_try_extract_proto("vesk_rpc_channel_transaction_base", rpc_type_name<Resp>(), info, payload,
                                          length, response)) {
            result_code = 4;
            result_text = "response proto parse failed";
        }
        on_complete();
    }
    // Code 30 marks the time-out, and on_complete runs just as it does after a response.
    void handle_timeout() override {
        result_code = 30;
        result_text = "transaction timeout";
        on_complete();
    }
    const google::protobuf::MessageLite &request_message() override { return request; }
    virtual void on_complete() = 0;

    Req request;
    Resp response;
};

template <class Req, class Resp, class Arg>
class vesk_rpc_channel_transaction_cb_1arg : public vesk_rpc_channel_transaction_base<Req, Resp> {
  public:
    // The callback gets the transaction itself, so it reads response, result_code and result_text
    // there; arg comes back as it was given.
    typedef void (*completion)(vesk_rpc_channel_transaction_cb_1arg *transaction, Arg arg);
    vesk_rpc_channel_transaction_cb_1arg(const char *service, completion fn, Arg arg)
        : vesk_rpc_channel_transaction_base<Req, Resp>(service), fn(fn), arg(arg) {}
    void on_complete() override {
        // A null callback makes completion do nothing.
        if (fn)
            fn(this, arg);
    }

  private:
    completion fn;
    Arg arg;
};
