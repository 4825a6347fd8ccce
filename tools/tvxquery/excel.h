// The spreadsheet road of a SELECT with FORMAT IS EXCEL: two DDE conversations with the
// spreadsheet program (the system topic and Sheet1), one cell poked per output column of a row.
#pragma once

#include <string>

// What the road talks through: the DDE client, the registry and the program start. The
// defaults are the system's own; tests put a recording peer behind the same calls.
struct excel_services {
    int (*initiate)(const char* service, const char* topic);  // conversation, or 0
    int (*execute)(int conversation, const char* command);    // 1 on success
    int (*poke)(int conversation, const char* item, const char* data, int length);
    void (*terminate)(int conversation);
    int (*registry_get)(const char* path, char* buffer, int length);  // length of the value, or <= 0
    int (*start)(const char* program, const char* const* args);        // handle, or -1
    void (*wait_seconds)(int seconds);
};
extern excel_services excel_calls;

// Opens the conversations (book: the FORMAT clause's workbook, or empty); a failure shows its
// message and the run goes on without cells.
void excel_open(const std::string& book);
// Whether the sheet conversation is open.
bool excel_sheet_open();
// Pokes the text into the cell of the row and column (1-based), when the sheet is open.
void excel_poke_cell(int row, int column, const std::string& text);
// Maximizes the spreadsheet and ends both conversations.
void excel_end();
