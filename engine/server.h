// The engine's side of a request server (engine_server in start.h).
#pragma once

#include <cstdint>

struct proc_frame;

// The OUT parameters of the finished procedure proc, read in its frame, handed to the server.
void server_return_params(uint32_t proc, proc_frame* frame);
