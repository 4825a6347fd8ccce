// The viewer's printer environment: the printers of the print system, the print mutex that keeps
// print runs of several viewer processes apart, and the job's information file whose removal
// cancels a print run. A print run gets its printer and page layout handed to it per job and
// never changes the user's default printer or any page setup that other programs see, so there
// is nothing global to save or restore around it.
#pragma once

#include "viewer/common/named_mutex.h"

#include <memory>
#include <string>
#include <vector>

extern const char* const print_mutex_name;  // "leafscopeprint"
extern const char* const default_printer_name;  // "DEFAULTPRINTER": the user's default printer

struct printer_control {
    named_mutex print_mutex{print_mutex_name};
    std::unique_ptr<named_mutex> locker;  // held while the printer monitor runs, else null
    std::string info_file;  // the job's information file, empty when none was given
    int restored = 0;       // the end of the run has been dealt with
};
extern printer_control the_printer;

// The print system's printers; empty when there are none.
std::vector<std::string> list_printers();
// The installed printer of that name (case ignored, given back as installed), else "".
std::string resolve_printer_name(const std::string& name);

// Takes the print mutex, waiting at most ms: 1 obtained (also when the mutex cannot be made:
// then nothing is held), 0 timed out.
int lock_print_mutex(int ms);
// The wait at the start of a print run: at most viewer_wait_seconds(). 0 obtained, -1 the mutex
// cannot be made, 1 another run kept it for the whole wait; error tells which.
int lock_print_mutex_wait(std::string& error);
void unlock_print_mutex();
// The locker mutex of the printer monitor (named by the run id), the same way: 1 obtained (or
// not makeable: nothing held), 0 timed out. The unlock releases and forgets it.
int lock_locker(const std::string& name, int ms);
void unlock_locker();

// Remembers the job's information file when it exists, else forgets it.
void set_info_file(const std::string& path);
// True when an information file was remembered and has since disappeared: the job is cancelled.
bool info_file_gone();

// The end of a run started as a print job, once: the mutex released and the information file
// deleted.
void restore_print_environment();
