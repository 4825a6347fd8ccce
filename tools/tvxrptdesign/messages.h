// The report painter's message table (numbers 20000 to 20185), registered at start-up so that
// msg_text finds them and a language file can replace them.
#pragma once

#include "foundation/catalogue.h"

namespace rptpaint {

extern msg_entry rpt_msg_table[];
extern const int RPT_MSG_COUNT;
void rpt_messages_register();

}  // namespace rptpaint
