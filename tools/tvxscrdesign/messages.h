// The screen painter's message table (numbers 19000 to 19244), registered at start-up so that
// msg_text finds them and a language file can replace them.
#pragma once

#include "foundation/catalogue.h"

namespace painter {

constexpr int PAINTER_MSG_COUNT = 245;
extern msg_entry painter_msg_table[PAINTER_MSG_COUNT + 1];
// Registers the table with the message catalogue (once per process).
void painter_messages_register();

}  // namespace painter
