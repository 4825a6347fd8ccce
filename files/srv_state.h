// State of the file-server client shared by its files (not part of the public interface).
#pragma once

#include "files/srv.h"

extern int srv_sockets[SRV_SLOTS];      // -1 never connected, -2 failed or broken
extern char srv_hosts[SRV_SLOTS][40];   // host name of each slot
extern char srv_default_host[40];       // slot 0's name
extern int srv_cur_slot;                // slot of the call in progress
extern int srv_local_db_set;            // what srv_local_db() answers

// Sets the remote mode, and the path layer's view of it.
void srv_set_remote_mode(int mode);

// One request and its reply on a connected slot, without signal protection.
int srv_exchange(int slot, int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
                 int key_no, unsigned char* desc, int field_list);

// Marks the slot broken and reports the failed transfer through io_error; never returns.
[[noreturn]] void srv_link_failed(int slot, const char* what, int err);

// Sends or receives on a slot; a failure is reported as "SERVER WRITE" or "SERVER READ".
void srv_send(int slot, const void* bytes, int n);
void srv_recv(int slot, void* bytes, int n);
