// The pages of the open plain report for viewing: an index of page starts found so far, the
// move to a page, and the displayable lines of the page the reader is on. A page begins at a
// line that starts with a form feed, or after 9999 lines of a report not paged by them.
#pragma once

#include <string>
#include <vector>

// Starts the index for the open report (after stat_report): page 1 is the first line of the
// text. 0, or -1 without an open report.
int pages_start();
// Positions at the page (below 1 counts as 1): 1, or 0 when the report has fewer pages (the
// reader then stays at the last page reached, which pages_current gives).
int pages_goto(int page);
int pages_current();
// The pages known so far (all of them once the end was reached).
int pages_known();
bool pages_all_known();
// The cleaned lines of the current page; the last page ends with "*** End of Report ***".
std::vector<std::string> pages_text();
// Case-insensitive test for the text in a line (the letters a to z folded).
bool line_matches(const std::string& line, const std::string& text);
