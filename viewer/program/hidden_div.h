// A copy of a report stylesheet without the sections the screen shows collapsed (the "div"
// elements whose style sets display to none), used for printing full reports.
#pragma once

#include <string>

// Error text empty on success; the output then starts with an XML declaration line.
void write_without_hidden_divs(const std::string& input, const std::string& output, std::string& error);
