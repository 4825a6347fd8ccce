// Procedure invocation: the frame, the window, parameters in and out, and the hand-over to
// the screen run time by kind.
#pragma once

#include <cstdint>

struct prog_ctx;
struct proc_frame;

// A flag of run_procedure beside the DO statement's flags: the new frame works in its caller's
// local storage (a field's look-up list copies into the caller's local field).
constexpr int RUN_CALLERS_LOCALS = 0x10000;

void run_procedure(uint32_t proc, int flags, uint32_t modes, uint32_t screen_arg, uint32_t args_in,
                   uint32_t args_out, prog_ctx* caller_ctx);
void load_params(uint32_t proc, proc_frame* frame, uint32_t args_in, prog_ctx* caller_ctx);
void return_params(uint32_t proc, proc_frame* frame, uint32_t args_out, prog_ctx* caller_ctx);
void free_proc_frame(proc_frame* frame);
// Local storage of bytes for a new frame: one a frame of the same size left, or a new one.
unsigned char* take_local_storage(uint32_t bytes);
// Fills a procedure's local storage of `bytes` with its local fields' initial values (blanks,
// zero digits, zeros; zeros between them); ops is the table that holds the procedure.
void init_locals(const unsigned char* ops, uint32_t proc, unsigned char* locals, uint32_t bytes);

// Stores a program argument's text in the field f's storage at dest: a number, date or time read
// from it (0 when it is none), or the text itself.
void store_argument(const unsigned char* f, unsigned char* dest, const char* arg);

extern char opt_params_file[260];  // option -p
