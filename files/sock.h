// TCP sockets of the file-server client.
#pragma once

// Connects to host (a name or a dotted address) on the port, or on the port of the service
// name when the platform knows it. Up to 21 attempts paced by timed waits. The socket with
// keep-alive and no-delay set, -1 on failure, -2 when the host is unknown.
int sock_connect(const char* host, int port, const char* service);

// The local host name, cut at its first '.'; 0 or -1.
int local_host_name(char* buffer, int size);

// Sends or receives exactly n bytes, retrying after interruptions; 0, or -1 (closed or failed).
int sock_send_all(int fd, const void* bytes, int n);
int sock_recv_all(int fd, void* bytes, int n);

// At program end: nothing is left to shut down on this platform.
void sock_cleanup();
