// The compiler's reads of the data dictionary through the files layer: field records by name
// (the last one read is kept, so a second look-up of the same name costs nothing) and the
// drill-back texts of the documentation table.
#pragma once

#include <cstdint>

// The dict_field record (DICT_FIELD_BUF bytes) of that name from the first open dictionary that
// has it, copied to `rec`: its dictionary number, or -1 when none has it.
int dict_field_named(const char* name, unsigned char* rec);
// The documentation text of that type for a dictionary field id (line 0) into `text` (81 bytes):
// 0, or -1 when the dictionary has none.
int dict_doc_text(int dict, int type, uint16_t field_id, char* text);
// Forgets the field record kept (each source file starts afresh).
void reset_dict_reads();
