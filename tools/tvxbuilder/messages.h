// The program generator's message table, registered at start-up so that msg_text finds it.
#pragma once

#include "foundation/catalogue.h"

namespace builder {

// Messages of the generator's own beyond the shared numbering.
enum : int {
    MSG_BOTH_QUOTES = 16227,  // a text that no literal can carry
    MSG_NO_ROOM = 16228,      // a continuation screen on which no field fits
    MSG_MENU_FULL = 16229,    // a menu whose lines would pass the table
    MSG_NO_CHECKER = 16230,   // the site names no outside file checker
    MSG_OBJECTS = 16231,      // the FIELDS IN OBJECT bar's way back to the object list
};

const char* msg(int number);
void builder_messages_register();

}  // namespace builder
