// The one table of services: each service name, the message it carries, its
// direction and kind, and the message's fields. The client registers its
// handlers from it and the test game server builds its messages from it, so
// the two cannot drift apart. Append only.
#pragma once

enum rpc_field_type { field_int32, field_uint32, field_string, field_bytes, field_repeated_uint32 };

struct rpc_field_desc {
    const char *name;
    int number;
    rpc_field_type type;
};

enum rpc_direction { dir_both, dir_client_to_server, dir_server_to_client };
enum rpc_service_kind { service_packet, service_transaction };

struct rpc_service_desc {
    const char *service;   // travels in rpc_service_name
    const char *type_name; // full type name of the message
    rpc_direction direction;
    rpc_service_kind kind;
    const rpc_field_desc *fields; // in field-number order
    int field_count;
};

extern const rpc_service_desc rpc_service_table[];
extern const int rpc_service_count;

// Lookup by service name (exact); null when unknown.
const rpc_service_desc *rpc_find_service(const char *service);
const rpc_field_desc *rpc_find_field(const rpc_service_desc &service, const char *field);
