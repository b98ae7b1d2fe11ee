// One received or outgoing RPC message: its frame description and payload.
#pragma once

#include <cstdint>
#include <memory>

#include "rpc/proto/vesk_rpc.pb.h"

using rpc_frameinfo = vesk_rpc::vesk_proto_framer_frameinfo;
using rpc_payload = std::unique_ptr<char[]>;

// A payload buffer of length bytes, left uninitialised (it is filled at once).
inline rpc_payload make_payload(uint32_t length) { return rpc_payload(new char[length ? length : 1]); }

struct rpc_block {
    std::unique_ptr<rpc_frameinfo> info;
    rpc_payload payload; // may be null: no payload
    uint32_t length = 0;
};

// Largest payload a frame may carry.
const uint32_t rpc_max_frame_size = 4000000;
