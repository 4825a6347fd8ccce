// The statement compilers the dispatcher hands statements to. Each is called with the statement's
// keyword already consumed; it returns 0, or a negative value after an error.
#pragma once

#include <cstdint>

int compile_accept(int32_t keyword);
int compile_acknowledge(int32_t keyword);
int compile_definition(int32_t keyword);   // SCREEN, MENU, PROCEDURE, API
int compile_audit(int32_t keyword);
int compile_back_to_detail(int32_t keyword);
int compile_begin_work(int32_t keyword);
int compile_box(int32_t keyword);
int compile_box_char(int32_t keyword);
int compile_call(int32_t keyword);         // CALL, SPL, COMMAND, ENQUIRE, ENQUIRY, QUERY, SQL
int compile_check_box(int32_t keyword);
int compile_clear(int32_t keyword);
int compile_close(int32_t keyword);
int compile_commit(int32_t keyword);
int compile_confirm(int32_t keyword);
int compile_field_decl(int32_t keyword);   // DEFINE, FIELD, FIELDS
int compile_delete(int32_t keyword);
int compile_display(int32_t keyword);
int compile_do(int32_t keyword);
int compile_exit(int32_t keyword);
int compile_extract(int32_t keyword);
int compile_for(int32_t keyword);
int compile_get(int32_t keyword);
int compile_if(int32_t keyword);
int compile_initialise(int32_t keyword);
int compile_insert(int32_t keyword);
int compile_link(int32_t keyword);
int compile_locking_method(int32_t keyword);
int compile_message(int32_t keyword);      // MESSAGE, ABORT
int compile_mode_decl(int32_t keyword);    // MODE, MODES
int compile_need(int32_t keyword);
int compile_object(int32_t keyword);
int compile_open(int32_t keyword);
int compile_option(int32_t keyword);
int compile_page(int32_t keyword);
int compile_restore(int32_t keyword);      // POP, RESTORE
int compile_position(int32_t keyword);
int compile_print(int32_t keyword);
int compile_save(int32_t keyword);         // PUSH, SAVE
int compile_radio_button(int32_t keyword);
int compile_re_enter(int32_t keyword);
int compile_refresh(int32_t keyword);
int compile_repeat(int32_t keyword);
int compile_report(int32_t keyword);
int compile_reselect(int32_t keyword);
int compile_rollback(int32_t keyword);
int compile_select(int32_t keyword);
int compile_serial(int32_t keyword);
int compile_set(int32_t keyword);
int compile_skip(int32_t keyword);
int compile_string(int32_t keyword);
int compile_switch(int32_t keyword);
int compile_transaction(int32_t keyword);
int compile_unlock(int32_t keyword);
int compile_update(int32_t keyword);
int compile_version_number(int32_t keyword);
int compile_while(int32_t keyword);

// The end-of-compilation passes, in the order they run.
void check_library_routines();   // component-library routines
void check_report_references();  // "REPORT referenced but not defined"
void load_object_fields();     // object member lists from the dictionary
void assign_field_storage();     // field storage
void add_default_modes();
// Before the statements: the built-in modes.
void add_builtin_modes();
// Closes the open definition (its chains go into its entry).
void close_definition();
// Closing the last definition: REFRESH references resolved against the screen's ACCEPTs.
void resolve_refresh_refs();
// The lock tracking of database statements: BREAK, CONTINUE and CONTINUE-ENTRY leave the
// innermost scope.
void lock_mark_scope();
// Resets the lock tracking and the pending work lists at the start of a file.
void reset_statement_state();
