// The operations-table loader: finds a program's table on the search path, maps or reads it,
// checks it, and gives the program its private data area and run-time areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct prog_ctx;
struct map_entry;

extern char table_sharing_mode;  // 'M' maps tables, 'S' and 'N' read them

// 0 on success; -1 on failure (reported unless quiet; a missing table sets exit status -3).
int load_program(const char* name, int quiet, int first);
int find_on_path(char* out, const char* name, int start);
// Releases the table of a context: areas, data, mapping.
void unload_table(prog_ctx* t);

// Checks a table image in memory: every chain, operation, operand offset and opcode lies
// inside the operation area and every field and record inside the data area. 0 when sound,
// else -1 with the reason in why. When operations is given, a sound table's operations are
// listed there, each with the procedure whose frame holds the local fields it uses
// (0xFFFFFFFF: none).
int check_op_table(const unsigned char* ops, uint32_t op_length, uint32_t data_length, const char** why,
                   std::vector<std::pair<uint32_t, uint32_t>>* operations = nullptr);

map_entry* map_entry_get(const char* path);
void map_entry_release(map_entry* rec);
int map_file(map_entry* rec);
int unmap_file(map_entry* rec, int keep);
