// The FIELD ADDITION window: the clauses a field chosen for a generated screen or procedure is
// to get (picture, attributes, prompt, and for entered fields help, allowed values, default,
// when, lookup and the case and optional clauses).
#pragma once

#include <cstdint>
#include <string>

#include "tools/tvxbuilder/generate.h"

namespace builder {

// The full window: 1 when every question was answered (the field is then entered), else the
// leaving key. The field's clauses are unchanged when it is left.
int ask_field_clauses(gen_field& f);
// The display-only window (picture, attributes, prompt): 1 (the field is then display only),
// else the leaving key.
int ask_display_clauses(gen_field& f);

// The picture of a size word as the dictionary gives it: S9(7)V9(2), X(20), ... ("" for 0).
std::string picture_text(uint16_t size);
// 0 when the picture suits the size word, else the number of the message that refuses it.
int check_picture(const std::string& text, uint16_t size);

}  // namespace builder
