// The data copy utility's own message texts (14000-14112, 18035-18036), fetched by number.
#pragma once

#include "foundation/catalogue.h"

extern msg_entry copy_msg_table[];
extern const int copy_msg_count;
