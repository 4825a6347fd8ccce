// Objects (files and tables a program reads and writes): the OBJECT statement, dictionary objects
// declared on their first reference, their keys and record layouts out of the data dictionary,
// and the end-of-compilation passes that complete every object's member list and give every
// field its storage. Statements reach objects only through find_object and field_in_obj.
#pragma once

#include <cstdint>

constexpr int OBJ_NAME_COMPARE = 30;          // object names are compared on 30 characters
constexpr int OBJ_RECORD_MAX = 4096;          // longest record in bytes
constexpr int OBJ_KEYS_MAX = 16;              // keys of one object
constexpr int OBJ_KEY_PARTS_MAX = 8;          // fields of one key

// The OBJECT statement; the keyword has been read.
int compile_object(int32_t keyword);
// The object record for the name, declaring a dictionary object on its first use; 0 when the
// name is unknown (syntax error 15 reported; the caller skips the statement).
uint32_t find_object(const char* name);
// A FROM entry of an SQL statement that names a dictionary table under an alias: the object of
// that name made from the table's dictionary entry (find_object when both names are the same).
// 0 after a diagnostic: the alias already names a table, or the dictionary has no such table.
uint32_t find_object_as(const char* alias, const char* table);
// While set (an SQL statement compiles), find_object gives a table name that the dictionary
// does not hold an undefined object instead of a diagnostic: a FROM entry may still define it
// as an alias. The first one left undefined, or 0.
extern bool sql_objects;
uint32_t first_undefined_object();
// 1 when the field belongs to the object's record, else 0.
int field_in_obj(uint32_t object, uint32_t field);
// The dictionary keys of an indexed or memory object that has none yet.
void load_keys(uint32_t object);
// The member list of a dictionary object without members: every field of its record (all),
// or only those the program already knows.
void loadfields(uint32_t object, bool all);
// End of compilation: the member lists, then the storage and initial images of the fields.
void load_object_fields();
void assign_field_storage();
// Per-file reset of the object state.
void reset_objects();

// Accessors of an object record (an offset in the operation area).
const char* object_name(uint32_t object);
int object_file_type(uint32_t object);         // file-type letter, 0 when none was given
uint16_t object_flags(uint32_t object);
void object_add_flags(uint32_t object, uint16_t flags);
bool object_is_program(uint32_t object);        // defined by the program, not the dictionary
bool object_no_joins(uint32_t object);          // NO-FIELD-JOINS
uint32_t object_record(uint32_t object);        // data-area offset of the record buffer, 0 none
int object_record_length(uint32_t object);
uint32_t object_key(uint32_t object, int number);  // key record of that number, 0 when none
