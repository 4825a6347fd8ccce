// The API programs' connection to the broker: a TCP client socket on POSIX sockets.
#pragma once

// Connects to host (a name or a dotted address) on port, or on the port that the services
// database registers for service over TCP. Keep-alive and no-delay are set. The socket, or -1
// with errno set (-2 for a host that is neither a name nor an address).
int api_connect(const char* host, int port, const char* service);
// This machine's host name, its canonical name when the name service knows it; 0 or -1.
int api_host_name(char* buffer, int size);
// Waits at most ms milliseconds (negative: no limit) until fd is readable or, when watch >= 0,
// watch is: 1 fd readable, 2 watch readable (fd not), 0 time out, -1 error.
int api_wait_readable(int fd, int watch, int ms);
// Writes the text with retries: a write that cannot proceed is tried again after one second,
// at most 61 attempts in all. Never raises SIGPIPE. 0, or -1 when the connection is lost.
// wait_second lets the program's messages run for a second between attempts.
int api_send(int fd, const char* text, int length, void (*wait_second)());
// Receives what is there without waiting: the bytes received, 0 when the peer closed, -2 when
// nothing could be had now (would block, interrupted), -1 on an error.
int api_recv(int fd, char* buffer, int size);
