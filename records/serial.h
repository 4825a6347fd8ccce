// SERIAL: hands out the next number of a counter kept in a record, advancing the stored
// counter under a record lock.
#pragma once

#include <cstdint>

// SERIAL by its description (offset in the operations table: serial field, subscript
// expression, GET operand of the control record). 0, or the failing result when the
// statement has an error branch and its ON ERROR list takes the status.
int do_serial(uint32_t description, int has_error_branch, uint32_t on_error);
