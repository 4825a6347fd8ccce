// The conversion of an XML report for a text or HTML file and for mail: the report transformed
// with its stylesheet into HTML in this process and, for text, the HTML laid out as text.
#pragma once

#include <string>

// The result in a private temporary file beside the report (its path), or an empty path after
// the failure was reported ("Can't send report" with the report's name); every temporary file
// made on the way is removed.
std::string xml_conversion_file(const std::string& report_path, bool html);
