// The compiler's reads of the data dictionary through the files layer: field records by name
// (the last one read is kept, so a second look-up of the same name costs nothing) and the
// drill-back texts of the documentation table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The dict_field record (DICT_FIELD_BUF bytes) of that name from the first open dictionary that
// has it, copied to `rec`: its dictionary number, or -1 when none has it.
int dict_field_named(const char* name, unsigned char* rec);
// The documentation text of that type for a dictionary field id (line 0) into `text` (81 bytes):
// 0, or -1 when the dictionary has none.
int dict_doc_text(int dict, int type, uint16_t field_id, char* text);
// Forgets the field record kept (each source file starts afresh).
void reset_dict_reads();

// The form in which the data server's SQL statements name dictionary tables and fields is not
// the dictionary's own: while this translation is installed (null for programs), a name that
// the dictionary does not hold as written is looked up again in the dictionary's form, and then
// in capitals, so that cust_code finds CUST-CODE.
extern void (*dict_name_form)(char* name);
// Calls read with the name and then with each of its other forms while read answers below 0:
// the first answer of 0 or more, else the last one.
int dict_read_forms(const char* name, const std::function<int(const char*)>& read);
// The name under which an open dictionary holds the field that name stands for in one of its
// forms; empty when none holds it.
std::string dict_field_form(const char* name);
