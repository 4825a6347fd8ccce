// The client of the remote file server: up to seven server connections (slots), the process's
// remote mode, and srv_call, which performs one driver operation on a server.
#pragma once

#include <cstdint>

#include "files/io.h"

enum : int {
    SRV_SLOTS = 7,
    SRV_PORT = 6996,
    SRV_SEND_SIZE = 4140,  // request header (srv_wire.h) + up to 4130 payload bytes
    SRV_WORK_SIZE = PB_SIZE + 4096,  // position block + up to 4096 record bytes
    SRV_NO_SERVER = 10008,
    SRV_NO_SLOT = 10009,
};

// The status record of a remote file (op 12 with key number -1), passed through as received.
struct srv_file_status {
    uint16_t word[3];
    int32_t size;  // the second 32-bit value of the reply
    int32_t time;  // the first 32-bit value of the reply
    char text[14];
};

// -1 not yet known, 0 local, 1 every file lives on the server of slot 0.
extern int remote_mode;
// The 16-bit answer of the last level check.
extern int srv_level;
// Set when a level answer asks that files of types I and D use the local database connection.
int srv_local_db();
// Set when the file server has flagged the database as locked or read-only: the object layer
// then refuses creates and writes.
extern int srv_db_locked;

// One driver operation on the server of the slot in flags (bits 28-30 minus 1, else slot 0).
// letter is the driver's letter (E for E and P files; 0 for server-wide operations).
int srv_call(int letter, int op, int flags, int handle, void* buffer, int length, void* keys,
             int key_no, unsigned char* desc, int field_list);

// Connects to "host[:path]", or to TVXSERVER when text is null or empty; the slot, or -1.
int srv_connect(const char* text);

// The path part of "host:path" when the host is a file server (connecting on demand), with the
// slot; null when the path names no server (no ':', a drive letter, or a part before the ':'
// that holds a '/' or '\\', which makes it a local path).
const char* srv_resolve_path(const char* path, int* slot);

// Begin, commit or roll back on every connected slot (slot 0 excluded in remote mode 1).
int srv_begin_all();
int srv_commit_all();
int srv_rollback_all();

// The path as the server of the current slot must see it.
void srv_path_map(char* destination, const char* path);

// The program's end: finish and disconnect the database driver, then every server; the work
// files still on disk are deleted.
void io_shutdown();

// The host name of a slot ("" when never connected).
const char* srv_slot_host(int slot);
// The socket of a slot: -1 never connected, -2 failed or broken.
int srv_slot_socket(int slot);
// Forgets every connection and returns the client to its start state (closing sockets).
void srv_reset();

// Packing of payloads: runs of 4 to 255 equal bytes become 0x80, count, byte; a lone 0x80
// becomes 0x80 0x00. srv_pack returns the packed length, or -1 when packing would not make the
// payload strictly shorter (or it is 10 bytes or fewer). srv_unpack returns the unpacked length,
// or -1 when the packed bytes are malformed or would not fit in out_size bytes.
int srv_pack(const unsigned char* in, int n, unsigned char* out, int out_size);
int srv_unpack(const unsigned char* in, int n, unsigned char* out, int out_size);
