// The table utility's own message texts (18000-18034), fetched by number.
#pragma once

#include "foundation/catalogue.h"

extern msg_entry table_msg_table[];
extern const int table_msg_count;
