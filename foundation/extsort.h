// External sort of record numbers by keys that the caller fetches on request. Up to about
// 30000 bytes of keys are sorted in memory; beyond that the sorted runs go to a work file of
// record numbers and are merged, many at a time, into the other of two work files.
#pragma once

// Places the key of record number rec into key; any result other than the key size ends the
// input (during merges a result of 0 or less is a read error).
using sort_fetch_fn = int (*)(int rec, char* key);
// Below, equal to or above 0.
using sort_compare_fn = int (*)(const char* a, const char* b);

// Orders the records 0, 1, 2, ... that fetch delivers; equal keys keep record-number order.
// Failures show a "sort: ..." message and end the program through tidy_up(-1).
void sort_file(int key_size, int expected, sort_fetch_fn fetch, sort_compare_fn compare);

// The next record number in key order, -1 at the end (a file-based result is then cleaned up).
int sort_next();

// Closes and removes the work files, frees the buffers and restores the signal handlers.
void sort_cleanup();

// While a sort runs, an interrupt or terminate signal only sets a flag; the sort acts on it at
// its next safe point (inside sort_file and sort_next, or when the caller calls this):
// it cleans up and ends the program through tidy_up(-1).
void sort_check_interrupt();
