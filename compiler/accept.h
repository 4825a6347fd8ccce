// Compile state shared by ACCEPT and the statements whose blocks form command groups.
#pragma once

// VALIDATIONS and BEFORE blocks of CHECK-BOX and RADIO-BUTTON being compiled.
extern int choice_group_depth;
