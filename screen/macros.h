// The keyboard macros: the list of recorded key sequences, one per function key and modifier,
// and the state of a recording. The shell's macro dialog, recorder and player work on these;
// the key queue and the function-key translation read the two counters of screen/shell.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

constexpr int MACRO_MAX_KEYS = 200;

struct kbd_macro {
    int key = 0;       // virtual key of the function key: 111 + n for Fn
    int modifier = 0;  // 0 none, 1 Shift, 2 Ctrl, 3 Ctrl+Shift
    std::vector<int16_t> keys;  // empty: no macro
};

// Newest first: a later definition for the same key and modifier wins.
extern std::deque<kbd_macro> macro_list;
// The codes being recorded (macro_capturing of screen/shell.h holds the dialog position + 1).
extern std::vector<int16_t> macro_capture_buf;

// The macro of a key and modifier, null when none is recorded.
kbd_macro* macro_find(int key, int modifier);
// Stores the codes as the macro of the key and modifier (a new record goes to the front).
kbd_macro& macro_define(int key, int modifier, const std::vector<int16_t>& codes);
// Recounts macro_count after the list changed.
void macro_recount();
// Forgets every macro and any recording.
void macro_reset();

// The settings value name of a macro: "macro_sf3" for Shift+F3 ("macro_f", "macro_sf",
// "macro_cf", "macro_csf" by modifier).
std::string macro_value_name(int key, int modifier);
// The codes in decimal separated by ",".
std::string macro_value_text(const std::vector<int16_t>& codes);
// A settings value: when its name is a macro name with a key number 1 to 16 and nothing after
// it, its codes (at most 200, empty items skipped) are put at the front of the list; true then.
bool macro_load_value(const std::string& name, const std::string& text);
