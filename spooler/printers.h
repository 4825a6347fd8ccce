// The printers of this site (TVXPRINTERS, else the printers file, else the system's print
// queues), the check of a typed printer name, and the form type loaded in each printer
// ("lib/formtype").
#pragma once

#include <string>
#include <vector>

// Lower-case printer names in the order they were given; built once at start-up.
extern std::vector<std::string> printer_names;

// Whether the printer entry exists and the user may use it: 0, or -1 after its own message.
// The report writer's printer lookup unless a test installs another.
extern int (*printer_lookup)(const char* name);

// The names of the system's print queues (CUPS destinations, from the scheduler the usual
// client settings name); empty when there is none or no scheduler answers.
extern std::vector<std::string> (*print_queue_names)();

// Builds printer_names; 0, or -1 when the list is empty (message 11120 shown).
int load_printers();
// 0 when acceptable (the field lower-cased in place), -1 after a message (the field gets the
// last accepted name back).
int check_printer_name(std::string& field);

// A blank field takes the user's default printer, then check_printer_name.
int printer_field_check(std::string& field);
// The order of the sorted printer list: the first 15 characters, lower-cased.
int compare_printer_names(const std::string& a, const std::string& b);
// In a sorted list: the first name that, lower-cased over the typed text's length, is not below
// the typed text (the last name when all are below); -1 for an empty list.
int typeahead_find(const std::vector<std::string>& sorted, const std::string& typed);
// Start-up reading of the printer capability file "lib/printcap": the names of its entries
// (message 11192 when it cannot be opened).
std::vector<std::string> printcap_check();

// The system name of a printer that prints through the system's print queue, empty for any
// other print mode (a device, the terminal, the PC client) or an unknown printer. The report
// writer's printer entry unless a test installs another.
extern std::string (*printer_system_name)(const char* name);
std::string printer_entry_sysname(const char* name);
// The printer field of the Form Type command: printer_field_check, then only a printer of the
// system's print queue may be linked to a form (message 11395; the field gets the user's
// default printer back). 0 with the system name that keys its record, or -1.
int formtype_printer_key(std::string& field, std::string& sysname);

// The form type file's path: the shared root's "lib/formtype".
std::string formtype_file_path();
// The form type recorded for the printer's system name ("<none>" when it has no record);
// -1 when the file cannot be read.
int formtype_get(const char* sysname, std::string& form_type);
// Records the form type for the system name: its record rewritten in place, or a new record
// appended. The read and the write happen under an exclusive lock of the file, so that two
// processes never take the same new slot. 0, or -1 after a message.
int formtype_store(const char* sysname, const char* form_type);
