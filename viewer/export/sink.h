// Where the spreadsheet output writes: the operations of a spreadsheet program's sheet, one
// call each. Cells are values as typed (a number or a text) or texts kept as typed; no call
// ever makes a formula from report text. Formatting calls apply to the current selection.
#pragma once

#include <memory>
#include <string>

class spreadsheet_sink {
public:
    virtual ~spreadsheet_sink() = default;
    // A new workbook with an empty first sheet: 0, or -1 when no spreadsheet can be had.
    virtual int open() = 0;
    virtual void minimise() = 0;
    // A cell as typed: a plain number becomes a number, anything else a text. 0 or -1.
    virtual int put_cell(int row, int column, const std::string& text) = 0;
    // A text cell that keeps the text exactly (leading zeros stay). 0 or -1.
    virtual int put_text(int row, int column, const std::string& text) = 0;
    virtual void select(int first_row, int first_column, int last_row, int last_column) = 0;
    virtual void text_format() = 0;                   // the selection holds texts
    virtual void font(bool bold, int colour) = 0;     // colour by the palette's index
    virtual void pattern(int colour) = 0;             // solid fill by the palette's index
    virtual void border() = 0;                        // thin cell lines, medium outline
    virtual void fit_columns() = 0;                   // the selected columns fit their texts
    // Shows the sheet to the user (maximised) and ends the sink's work.
    virtual void finish() = 0;
};

// The .xlsx writer: the sheet is kept until finish and then written to the file. With desktop
// set, open needs a spreadsheet program registered for the type and finish opens the file
// with it (xdg-open); without, the file is only written.
std::unique_ptr<spreadsheet_sink> make_xlsx_sink(const std::string& path, bool desktop = true);

// The MIME type of .xlsx files and whether the desktop names a program for it.
extern const char* const xlsx_mime_type;
bool spreadsheet_program_registered();

// 1 when text, blanks around it aside, is a plain decimal number (sign, digits with optional
// thousands commas, a fraction): what a spreadsheet takes as a number when it is typed.
int typed_number(const std::string& text, double& value);
