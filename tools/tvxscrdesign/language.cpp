// Language translation in the painter.
#include "tools/tvxscrdesign/language.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "foundation/catalogue.h"
#include "frontend/lang_files.h"
#include "screen/form.h"
#include "screen/popup.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/writers.h"

namespace painter {

namespace {

// These are written straight into an item's attrs, or the confirm prompt's mark, and replace what
// was held there. An option gets OPTION_MARK both when it shows a translation and when the view is
// switched off; only a missing translation gives it the underline.
constexpr int MARK_TRANSLATED = ATTR_FOREGROUND, MARK_MISSING = ATTR_UNDERLINE, OPTION_MARK = 0x0800;

// The language files opened for this program: false (after message 19107, files closed) when
// they cannot be.
bool open_program() {
    if (open_lang_files() != 1) {
        close_lang_files();
        show_message(msg_text(19107));
        return false;
    }
    char path[PATH_MAX];
    // When realpath fails, the source name is used as the session holds it.
    std::string source = realpath(session.source.c_str(), path) ? std::string(path) : session.source;
    size_t dot = source.rfind('.');
    size_t slash = source.rfind('/');
    // The suffix is cut only when the dot lies in the last path component: "/a/prog.x" becomes
    // "/a/prog", while "/a.b/prog" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) source.erase(dot);
    add_lang_program(nullptr, source.c_str());
    return true;
}

// Needs the language files open. With no entry found the text itself comes back, so callers take a
// result equal to what they passed as "no translation". Trailing blanks are dropped from the
// result in either case.
std::string lookup(const std::string& text, char kind) {
    const char* t = insert_lang_text(text.c_str(), -1, kind);
    std::string out = t ? t : text;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The item under the cursor as a text, its translation state, its kind letter and mark.
struct lang_target {
    // The pointers reach into the model itself, so a write through them changes the item at once.
    // They must not be kept across anything that adds or removes texts or options.
    std::string* text = nullptr;
    translation_state* lang = nullptr;
    int* mark = nullptr;
    char kind = 'D';
    bool option = false;
};

// A canvas code carries the item's kind in its high bits and its index in the low ones. An index
// past the end, an absent confirm prompt or any other kind gives false and leaves *t as it was.
bool target_at(uint16_t code, lang_target* t) {
    int index = code & ITEM_INDEX_MASK;
    switch (code & KIND_MASK) {
        case ITEM_TEXT:
            if (size_t(index) >= pm.texts.size()) return false;
            *t = {&pm.texts[size_t(index)].text, &pm.texts[size_t(index)].lang, &pm.texts[size_t(index)].attrs, 'D', false};
            return true;
        case ITEM_OPTION:
            if (size_t(index) >= pm.options.size()) return false;
            *t = {&pm.options[size_t(index)].text, &pm.options[size_t(index)].lang, &pm.options[size_t(index)].attrs, 'O',
                  true};
            return true;
        case ITEM_CONFIRM:
            if (!pm.confirm.present) return false;
            *t = {&pm.confirm.prompt, &pm.confirm.lang, &pm.confirm.mark, 'D', false};
            return true;
    }
    return false;
}

// The text looked up in the language files: an option's without its quotes.
std::string lookup_form(const lang_target& t, const std::string& text) { return t.option ? strip_quotes(text) : text; }

// Every display text, option and the confirm prompt once.
std::vector<uint16_t> lang_items() {
    std::vector<uint16_t> out;
    // The index is OR-ed into the code, so it has to stay below ITEM_INDEX_LIMIT to keep clear of
    // the kind bits; items beyond that are left out of the view.
    for (size_t i = 0; i < pm.texts.size() && i < size_t(ITEM_INDEX_LIMIT); ++i) out.push_back(uint16_t(ITEM_TEXT | i));
    for (size_t i = 0; i < pm.options.size() && i < size_t(ITEM_INDEX_LIMIT); ++i)
        out.push_back(uint16_t(ITEM_OPTION | i));
    if (pm.confirm.present) out.push_back(ITEM_CONFIRM);
    return out;
}

// Returns 1 when a translation was stored, 0 when there was nothing to do or the form was not
// accepted, and -1 on failure. The kind is tested before find_stmt so that the search runs only
// for a matching item; the help text is then read from cl.
int help_translation(int type, uint16_t kind) {
    uint16_t code = pm.canvas[ed.cursor_row][ed.cursor_col];
    if ((code & KIND_MASK) != kind || !find_stmt(code & ITEM_INDEX_MASK, kind)) return -1;
    // An accept field without a help clause has the dictionary's help line of its field.
    if (kind == ITEM_FIELD && !cl.has_help && size_t(code & ITEM_INDEX_MASK) < pm.fields.size())
        dict_help_line(pm.fields[code & ITEM_INDEX_MASK].name);
    std::string help = strip_quotes(cl.help);
    // The form's source field is 80 wide, and the cut text is also the key for both the lookup and
    // the store, so the two agree.
    if (help.size() > 80) help.resize(80);
    if (std::getenv("TVXLANGUAGE") == nullptr || !*std::getenv("TVXLANGUAGE")) return 0;
    if (!open_program()) return -1;
    lang_set_local(false);
    std::string start = help.empty() ? "" : lookup(help, 'H');
    if (start == help) start.clear();
    // The answer starts from where the translation was found: this program's own ("Y").
    std::string old_local = lang_local() ? "Y" : "N";
    // The files are closed while the form waits for the user and opened again only if there is
    // something to store.
    close_lang_files();
    std::string translation = start, local = old_local;
    if (translation_form(type, help, &translation, &local) != 1 || help.empty()) return 0;
    bool own = local == "Y" || local == "y";
    // A changed answer alone is enough to store: with the translation untouched, going from "N" to
    // "Y" makes own true against a false old value, and the update goes ahead.
    if (translation == start && own == (old_local == "Y")) return 0;
    if (!open_program()) return -1;
    lang_set_local(own);
    int r = update_lang_text(help.c_str(), -1, translation.c_str(), -1, 'H');
    close_lang_files();
    return r == 0 ? 1 : -1;
}

}  // namespace

int translation_form(int type, const std::string& source, std::string* translation, std::string* local) {
    const char* language = std::getenv("TVXLANGUAGE");
    if (!language || !*language) return 0;
    uint32_t title = type == 2 ? 19054 : type == 3 ? 19058 : 19057;
    // Only the first letter of TVXLANGUAGE counts, in either case: "german" takes 19229, and
    // anything not starting with F or G takes 19230.
    uint32_t name = language[0] == 'F' || language[0] == 'f' ? 19060
                    : language[0] == 'G' || language[0] == 'g' ? 19229
                                                                : 19230;
    form_label labels[] = {{1, 1, 0, 28, 0x40, 19055, nullptr}, {3, 1, 0, 28, 0x10, 19059, nullptr},
                           {6, 1, 0, 28, 0x40, 19056, nullptr}, {8, 1, 0, 28, 0x10, name, nullptr},
                           {11, 1, 0, 28, 0x40, 19227, nullptr}, {13, 1, 0, 18, 0x10, 19228, nullptr}};
    // The form edits these copies, and longer strings are cut to fit them.
    char src[96], dst[96], yn[8];
    std::snprintf(src, sizeof src, "%s", source.c_str());
    std::snprintf(dst, sizeof dst, "%s", translation->c_str());
    std::snprintf(yn, sizeof yn, "%s", local->c_str());
    int32_t shown = 0;
    form_field fields[] = {{4, 0, src, 80, 1, 81, nullptr, 0, &shown, nullptr, nullptr},
                           {9, 0, dst, 80, 1, 81, nullptr, 0, nullptr, nullptr, nullptr},
                           {13, 20, yn, 1, 1, 4, check_yes_no, 0, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{-1, -1, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(16, 81, -1, -1, msg_text(title), labels, 6, fields, 3, buttons, 2, 0, form_button_cb, -1);
    // Leaving here keeps the caller's translation and answer as they were.
    if (r == -1) return -1;
    *translation = dst;
    *local = yn;
    return 1;
}

int toggle_language_view() {
    if (ed.lang_view) {
        if (!open_program()) {
            ed.lang_view = 0;
            return -1;
        }
        for (uint16_t code : lang_items()) {
            lang_target t;
            // An item already translated holds the translation in its text; looking that up again
            // would treat it as the source and could overwrite base_text.
            if (!target_at(code, &t) || t.lang->translated == 1) continue;
            std::string base = lookup_form(t, *t.text);
            lang_set_local(false);
            std::string found = lookup(base, t.kind);
            // Must follow the lookup directly, since the next item resets the flag.
            t.lang->local = lang_local();
            if (found != base) {
                // The default text is kept with its quotes, although an option is looked up
                // without them: 'Save' is searched as Save, and the quotes are put back around the
                // result.
                t.lang->base_text = *t.text;
                *t.text = t.option ? "'" + found + "'" : found;
                t.lang->translated = 1;
                if (t.option) *t.mark = OPTION_MARK;
            } else {
                *t.mark = MARK_MISSING;
                t.lang->translated = 0;
                ed.show_attrs = 1;
            }
        }
        close_lang_files();
    } else {
        for (uint16_t code : lang_items()) {
            lang_target t;
            if (!target_at(code, &t)) continue;
            // Only translated items have a saved default text to go back to; the others never
            // changed.
            if (t.lang->translated == 1) *t.text = t.lang->base_text;
            t.lang->translated = 0;
            *t.mark = t.option ? OPTION_MARK : MARK_TRANSLATED;
        }
        ed.show_attrs = 0;
    }
    ed.redraw = true;
    return 0;
}

int translate_text() {
    lang_target t;
    if (!target_at(pm.canvas[ed.cursor_row][ed.cursor_col], &t)) return 0;
    if (t.lang->translated != 1) t.lang->translated = 0;
    // For a translated item the roles are swapped: base_text is the source, and the displayed text
    // is the translation the form starts from.
    std::string source = t.lang->translated ? t.lang->base_text : *t.text;
    std::string start = t.lang->translated ? *t.text : "";
    source = lookup_form(t, source);
    start = lookup_form(t, start);
    std::string translation = start, local = t.lang->local ? "Y" : "N";
    if (translation_form(1, source, &translation, &local) != 1 || translation == start) return 0;
    t.lang->local = local == "Y" || local == "y";
    if (!open_program()) return -1;
    // The answer decides whether the translation is this program's own or every program's.
    lang_set_local(t.lang->local != 0);
    int r = update_lang_text(source.c_str(), -1, translation.c_str(), -1, t.kind);
    close_lang_files();
    if (r != 0) return -1;
    // Saved on the first translation only. Later the text is itself a translation, and copying it
    // would lose the default text.
    if (!t.lang->translated) t.lang->base_text = *t.text;
    *t.text = t.option ? "'" + translation + "'" : translation;
    t.lang->translated = 1;
    *t.mark = t.option ? OPTION_MARK : MARK_TRANSLATED;
    ed.show_attrs = 1;
    ed.redraw = true;
    return 1;
}

// The type picks the form's title; the item kind must match the one under the cursor.
int translate_field_help() { return help_translation(2, ITEM_FIELD); }
int translate_option_help() { return help_translation(3, ITEM_OPTION); }

}  // namespace painter
