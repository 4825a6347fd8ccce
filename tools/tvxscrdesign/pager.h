// The painter's two pagers: its help file (the help key) and the painted object's text ("S").
#pragma once

namespace painter {

// The help key's routine: -1 when declined (while a field is being chosen), else 0.
int help_key_cmd();
// Set while the field browser chooses a field: the help key is then not the painter's.
extern bool browsing;
// Pages the painted object's text in the painter's main window.
void page_text();

}  // namespace painter
