// Screen positions and colour pairs as the screen statements read them, and the items of
// DISPLAY and PRINT.
#pragma once

#include <cstdint>

// Reads the row and the column of a screen position (the @ has been read) into two numeric
// operands. Literals lie from 1 to 255 (columns up to 300 against a window). With
// `window_checks` a literal with decimals stays an expression (version 7) and a literal outside
// the current block's literal WINDOW gives syntax warning 3. 0, or -1 after an error.
int read_row(unsigned char* row, unsigned char* column, bool window_checks);

// How a column is read: PRINT's COLUMN, PRINT's @, a screen position.
enum class column_mode { print_column, print_position, screen, screen_in_window };
// Reads a column into a numeric operand and checks a literal: 0, or -1 after an error.
int print_column(unsigned char* column, column_mode mode);

// Reads [IS] foreground [ON background] into two numeric operands; a literal colour must be 0
// or a colour constant. Without a background place an ON is the error "Background color not
// allowed" (the statement is skipped); two equal literal colours are an error unless
// `same_allowed`. 0, or -1 after an error; `background_given` tells whether ON followed.
// With `key_word` an ON that opens a key section (DOWN-ARROW, ERROR, HELP-KEY, INDEX,
// LEFT-ARROW, RIGHT-ARROW, UP-ARROW) ends the pair: ON and that word are read and the word's
// keyword token is left in `key_word` for the caller (-1 when none).
int read_colours(unsigned char* foreground, unsigned char* background, bool same_allowed,
                 bool* background_given = nullptr, int* key_word = nullptr);

// The checks of a position in the DETAIL of a REVIEW screen (the review area's first row is
// taken from the first position there). `entry_start`: the item may start a review entry.
void check_review_row(const unsigned char* row, const unsigned char* column, bool entry_start);

// Pending REFRESH references: dropped at the start of a compilation.
void free_refresh_refs();
// REFRESH of the field just read (its name is the current token): the operation names the
// field's ACCEPT in the current screen, found now or when the definition is closed.
int compile_refresh_field(int32_t keyword);
