// The query maintenance tool's built-in message block (numbers 15000 to 15492).
#pragma once

#include "foundation/catalogue.h"

extern msg_entry querydef_msg_table[];
extern const int querydef_msg_count;
