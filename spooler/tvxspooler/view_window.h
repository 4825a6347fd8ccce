// The report manager's window over the current plain report.
#pragma once

// Shows the open current report (stat_report made it current) page by page: at full width up
// to 132 columns for a wide report, else 80. With ask_start_page the start page is asked for,
// else it is the main screen's from page. Afterwards the removal of this report is offered.
// 1 when shown, 0 when cancelled, -1 without a window.
int view_plain_report(bool full_width, bool ask_start_page);
