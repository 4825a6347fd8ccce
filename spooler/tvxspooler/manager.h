// The report manager's screens and the viewer.
#pragma once

// Runs the report manager; named: the pattern names one spool file from the command line.
int report_manager(int argc, char** argv, bool named);
// Shows the report at the current position (full width, or an 80-column window): an XML report
// through the report viewer library. -1 when it cannot be opened.
int view_report(bool full_width);
// Hands the current XML report to the report viewer library: 1, or 0 when it could not start.
int view_xml_report();
