// The message boxes of the settings dialogs and the keyboard macros: a warning or a note with
// an OK button, titled as given. Tests put their own function in place to see the texts.
// And the OK and Cancel buttons that those dialogs end with.
#pragma once

class QDialog;
class QDialogButtonBox;

enum class box_kind { note, warning };

extern void (*dialog_box)(const char* caption, const char* text, box_kind kind);

// The toolkit's modal message box (the default of dialog_box).
void dialog_box_modal(const char* caption, const char* text, box_kind kind);

// OK and Cancel in a button box of the dialog, named "1" and "2" as the tests find them, wired
// to the dialog's accept and reject.
QDialogButtonBox* ok_cancel_buttons(QDialog* dialog);
