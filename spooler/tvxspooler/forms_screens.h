// The forms screens of the report manager.
#pragma once

// The forms administration: the system forms list under the admin lock, then the forms file
// rewritten and reloaded under the write lock. 0, or -1 when a lock was not obtained or the
// file could not be written.
int forms_admin();
// The form selection lists: every usable form, or the usable entries of the selection's form
// name. The chosen entry goes into the print selection: 0, or -1 when the user left.
int form_choose_all();
int form_choose_same_name();
// Personal Defaults: the user's settings (Correct enters them, Forms opens the default forms),
// written to the profile when the form is left.
void edit_personal_defaults();
// Personal Default Forms: the user's entry for each form name, the default printer, and for
// users of level 8 and above the system forms administration; written when the screen is left.
void edit_default_forms();
