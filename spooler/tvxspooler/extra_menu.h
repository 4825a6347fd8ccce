// The report manager's extra menu and the menu of an empty report list.
#pragma once

struct scr_window;

// The pop-up menu of extra commands on the current or tagged reports.
void extra_menu(scr_window* w);
// The button bar when no report is found, on the main screen (fifth option Correct) or in the
// list screen (fifth option All): -1 on escape, else 4 (the fifth option).
int no_report_menu(scr_window* w, bool in_list_screen = false);
