#include "engine/listing.h"

#include "foundation/hooks.h"

uint32_t displayed_proc = 0;
uint16_t displayed_number = 0;
char listing_line[LISTING_LINE_MAX + 1] = {};
const char* listing_note = nullptr;
char list_text[LISTING_TEXT_MAX + 1] = {};

list_result list_statement(uint32_t, int) { fatal_msg("Internal error - no listing for list_statement"); }
void text_reset() { fatal_msg("Internal error - no listing for text_reset"); }
void expr_text(uint32_t) { fatal_msg("Internal error - no listing for expr_text"); }
void text_append(const char*) { fatal_msg("Internal error - no listing for text_append"); }
void text_combine(const char*, int) { fatal_msg("Internal error - no listing for text_combine"); }
void case_values_text(uint32_t) { fatal_msg("Internal error - no listing for case_values_text"); }
