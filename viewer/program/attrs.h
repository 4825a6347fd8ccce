// The viewer's command-line reader: fills the run settings of the one report the process shows
// or prints, checks the report files and prepares a print run's layout and print stylesheet.
#pragma once

#include <string>

// Reads the argument text into the run state; print_xsl receives the print stylesheet made
// for a print run ("" when none). Error text empty on success.
void getAttrs(const std::string& args, std::string& print_xsl, std::string& error);
// The pages of the report file (-1 when counting failed; the reason in error).
int get_total_pages(const std::string& xml, std::string& error);
// The report title; an empty text clears it.
void set_report_title(const std::string& text);
// Reads the title of the report file and sets the spreadsheet template key from it.
void read_report_title(std::string& error);
// Reads the report head and report information texts of the report file.
void loadHeadMsg(std::string& error);
