// The database statements' shared parts: ON ERROR blocks, access records (GET, POSITION,
// SERIAL and their kin), and the compile-time tracking of which relational records may be
// unlocked when they are updated or deleted.
#pragma once

#include <cstdint>

// --- Lock tracking (relational objects only) -------------------------------------------------
// States of a scope and of its entries.
enum : int { LOCK_UNCERTAIN = -1, LOCK_NONE = 0, LOCK_HELD = 1 };

// Pushes a scope (state: every tracked record locked).
void begin_scope();
// Pops the innermost scope, carrying what it left unlocked or uncertain outward as uncertain.
void end_scope();
// locked: every entry of the innermost scope and the scope itself become locked; otherwise
// uncertain entries and an uncertain scope become unlocked.
void mark_scope(int locked);
// Pops every scope and pushes a fresh one.
void reset_scopes();
// Sets the innermost scope and every entry of it to unlocked.
void clear_lock_states();
// Records an access to the object's current record; the entry's previous state (LOCK_HELD for
// a new entry). Objects other than relational ones are not tracked (LOCK_HELD).
int note_access(uint32_t object, bool locked);
// Gives the entry of the object in the innermost scope this state (LOOKUP keeps the one it had).
void set_access(uint32_t object, int state);
// UPDATE and DELETE: the info "Record may not be locked" when the record is not locked.
void check_locked(uint32_t object);

// --- ON ERROR ----------------------------------------------------------------------------------
// Where a block's error numbers go.
enum : int { ERRLIST_NONE = 0, ERRLIST_C = 1, ERRLIST_D = 2 };
// ON has been read: ERROR, the error numbers, the block up to END-ON with an optional ELSE. The
// error block end goes into bytes 9-11 of the operation at op_off. 0, or -1 after an error.
int compile_on_error(uint32_t op_off, bool else_allowed, int list_place);

// --- Access records ----------------------------------------------------------------------------
// A new access record for the object: key 1, mode "always set".
uint32_t start_access(uint32_t object);
// KEY [IS] has been read: the key values of the access record. 0, or -1 after an error.
int compile_key_values(uint32_t access);
// ON has been read and INDEX follows: the index the access record uses. 0, or -1.
int compile_on_index(uint32_t access, bool after_key_values);
// After NEXT or PREVIOUS: an optional SAME or DIFFERENT field list; its fields are kept for
// check_same_diff. 0, or -1.
int compile_next_prev(uint32_t access);
// After the statement's clauses: the SAME or DIFFERENT list against the selected key.
void check_same_diff(uint32_t access);

// Whether the field belongs to the object's record.
bool object_has_field(uint32_t object, uint32_t field);
// The object's file-type letter.
int object_type(uint32_t object);
