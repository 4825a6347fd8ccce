// The shell's keyboard macros as the key queue uses them; least bodies in
// shell_cmds_pending.cpp until the shell lands.
#pragma once

extern int macro_capturing;  // a macro is being recorded
extern int macro_count;      // macros defined
// Nonzero when the macro player consumed the virtual key.
int macro_play_key(int vk);
// Records a code into the macro being captured.
void macro_capture_key(int code);
