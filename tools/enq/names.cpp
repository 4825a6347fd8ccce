// Name and width rules: the language's own (frontend/names.h) on the model's strings.
#include "tools/enq/names.h"

#include "frontend/names.h"

int enq_check_name(std::string& name) { return name.empty() ? 1 : check_name(name.data()); }

int enq_field_width(uint16_t size, int type) { return field_width(type, size, 0); }
