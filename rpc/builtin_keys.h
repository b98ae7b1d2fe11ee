// The key texts compiled into the program: the root's public key and the
// client's key pair. They are the default when no key file is configured.
#pragma once

extern const char *const builtin_root_public_key_text;
extern const char *const builtin_client_private_key_text;
