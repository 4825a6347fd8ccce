// The engine's side of a request server (engine_server in start.h).
#pragma once

#include <cstdint>
#include <functional>

struct proc_frame;

// The OUT values of the finished procedure proc, read in its frame: fn gets each element of each
// result field (its descriptor, the element from 0, the field's occurrences) with the value in
// its default text form, cut at 1,123 characters unless whole; false from fn ends the walk.
void each_result_text(uint32_t proc, proc_frame* frame, bool whole,
                      const std::function<bool(const unsigned char* f, int element, int occurs, const char* text)>& fn);
// The OUT parameters of the finished procedure proc, read in its frame, handed to the server.
void server_return_params(uint32_t proc, proc_frame* frame);
