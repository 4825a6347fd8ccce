// The report manager's extra menu and the menu of an empty report list.
#pragma once

struct scr_window;

// The pop-up menu of extra commands on the current or tagged reports.
void extra_menu(scr_window* w);
// The button bar of the main screen when no report is found: -1 on escape, else 4 (Correct).
int no_report_menu(scr_window* w);
