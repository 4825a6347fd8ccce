// The message boxes of the settings dialogs and the keyboard macros: a warning or a note with
// an OK button, titled as given. Tests put their own function in place to see the texts.
#pragma once

enum class box_kind { note, warning };

extern void (*dialog_box)(const char* caption, const char* text, box_kind kind);

// The toolkit's modal message box (the default of dialog_box).
void dialog_box_modal(const char* caption, const char* text, box_kind kind);
