// Argument and result lists of DO and the CALL family: value expressions and field references
// turned into the nodes that their operations name.
#pragma once

#include <cstdint>
#include <string>

// PARAMETERS [ARE] value, value ...: argument nodes (next, value chain) appended at `head`; each
// argument's kind ('n' numeric, 'a' alpha) and occurrence count (2 bytes) appended to `kinds`.
// A whole array passes only as a plain field reference (syntax error 141). 0, or -1 after an
// error (reported).
int read_arguments(unsigned char* head, std::string& kinds);
// RETURNING [IS] field, field ...: result nodes (next, field, subscript) appended at `head`,
// with their kinds as above. 0, or -1 after an error (reported, statement skipped).
int read_results(unsigned char* head, std::string& kinds);
