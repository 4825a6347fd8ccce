// The forms lock file "forms.lok" in the shared "lib/" directory: a 32-byte record of readers,
// a writer and the administrator, changed under an exclusive flock of the lock file. After the
// record, a table of holders (pid, host, mode, time) lets a later process clear the marks of a
// holder that died.
#pragma once

#include <cstdint>
#include <string>

enum : int { FORMS_LOCK_READ = 1, FORMS_LOCK_ADMIN = 2, FORMS_LOCK_WRITE = 4 };

// The record at the start of the lock file (little-endian, raw).
enum : int {
    FLR_READERS = 0,      // int16 processes reading the forms file
    FLR_WRITER = 2,       // int16 1 while a process rewrites it
    FLR_ADMIN_USER = 4,   // char[20] administrator's user name, NUL-padded; empty = none
    FLR_ADMIN_USER_SIZE = 20,
    FLR_RESERVED = 24,    // int32 written as 0
    FLR_ADMIN_SINCE = 28, // int32 seconds since 1970 when the administrator entered
    FLR_SIZE = 32,
};
// One holder after the record.
enum : int {
    FLH_PID = 0,    // int32 process id; 0 = free slot
    FLH_MODE = 4,   // int32 lock mode held
    FLH_SINCE = 8,  // int32 seconds since 1970
    FLH_HOST = 12,  // char[20] host name, NUL-padded
    FLH_HOST_SIZE = 20,
    FLH_SIZE = 32,
    FLH_SLOTS = 64,
};

// The lock file's path: the shared root's "lib/forms.lok".
std::string forms_lock_path();

// 0 when the lock is held, -1 when it was not obtained (the user cancelled, batch mode gave
// up after forms_lock_batch_cycles cycles, or the lock file could not be opened).
int lock_forms_file(int mode, int report);
// 0, or -1 when the lock file could not be opened.
int unlock_forms_file(int mode, int report);

// The pause between attempts (one second, processing window messages); tests replace it.
extern void (*forms_lock_wait)(int seconds);
// Attempts in one cycle (10) and cycles in batch mode before giving up (6).
extern int forms_lock_attempts;
extern int forms_lock_batch_cycles;
// Interactive: asked after a cycle failed, with the reason; true to retry. Unset: no retry.
extern bool (*forms_lock_retry)(const char* reason);
