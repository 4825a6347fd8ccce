// The audit log: every insert, update and delete of an audited object is written as text lines
// to the level's audit file ("audit.log" unless AUDIT names another).
#pragma once

#include <cstdint>
#include <vector>

// One audited object of a level: the record as it was last read (the before image).
struct audit_rec {
    audit_rec* next = nullptr;
    uint32_t obj = 0;                   // obj_desc offset
    std::vector<unsigned char> before;  // record length
};

// Kinds of audit_log and audit_write.
enum : int {
    AUDIT_CLOSE = 0,
    AUDIT_INSERT = 7,
    AUDIT_UPDATE = 8,
    AUDIT_DELETE = 9,
};

// AUDIT: audits the listed objects (a chain of {next, obj_desc}); the name expression, when
// given, names the level's audit file.
void do_audit(uint32_t object_list, uint32_t name_chain);
// AUDIT ... END: one AUDIT less for each listed object; without a list the whole level ends.
void end_audit(uint32_t object_list);
// Read hook: keeps the record as the object's before image.
void audit_get(const unsigned char* obj, const void* record);
// Write hook after an insert, update or delete (buffer not used): writes the operation's
// lines and closes the file.
void audit_log(const unsigned char* obj, const void* buffer, int kind);
// Writes the lines of one operation: the header and key lines when the file is not open yet,
// then for an update with a field the change line of that element (counted from 1). Kind 0
// closes the file.
void audit_write(int kind, const unsigned char* obj, uint32_t fld, const unsigned char* record,
                 const unsigned char* before, int element);
