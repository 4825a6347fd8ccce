// Registry values named by one path text: "/HKEY_LOCAL_MACHINE/Software/TALVEX/Key/Value".
// '/' and '\' both separate (runs count as one); the last component names the value (empty:
// the key's default value). The key store of platform/registry holds the trees.
#pragma once

#include <cstddef>
#include <string>

#include "platform/registry/keystore.h"

struct reg_key {
    ks_root root;
    std::string path;  // key path below the root
};

// The rest of the path after the root name and its separators, with the root key in `key`;
// null for an unknown root.
const char* reg_split_root(const char* path, reg_key& key);
// Bytes stored, the terminating zero included (0 when not found; the buffer is then unchanged).
int reg_get(const char* path, char* buffer, size_t length);
int reg_query_value(const reg_key& key, const char* rest, char* buffer, size_t length);
// 1 when written (missing keys are created), 0 on failure.
int reg_put(const char* path, const char* text);
int reg_set_value(const reg_key& key, const char* rest, const char* text);
// 1 when the value, or else a subkey of that name without subkeys, was deleted.
int reg_delete_value(const char* path);
