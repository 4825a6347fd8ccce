// Least form until the real one lands: the temporary directory and temporary names.
#pragma once

// TEMP, else TMP, else "/tmp".
const char* temp_dir();

// Writes a fresh temporary name of the kind into buffer (at most size characters);
// kind 'M' gives the memory-file names "/mem/tmp0_", "/mem/tmp1_", ... Returns 0, or -1.
int temp_name(char* buffer, int size, int kind);
