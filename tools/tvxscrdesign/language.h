// The painter's side of language translation: the other-language view of the canvas and the
// forms that enter a translation of a display text, an option, the confirm prompt or a help
// line. Translations go to the language files at once; the source is never changed.
#pragma once

#include <string>

namespace painter {

// After "v" switched ed.lang_view: the texts shown in the other language or back in the
// default one; -1 (the view switched off again) when the language files cannot be opened.
int toggle_language_view();
// "y" in the language view on a display text, an option or the confirm statement: 1 when a
// translation was stored, 0 when nothing changed, -1 on failure.
int translate_text();
// "u" on an accept field or an option: the translation of its help line.
int translate_field_help();
int translate_option_help();
// The translation form (type 1 text, 2 field help, 3 option help): 0 when TVXLANGUAGE is not
// set (nothing shown), -1 cancelled, 1 accepted.
int translation_form(int type, const std::string& source, std::string* translation, std::string* local);

}  // namespace painter
