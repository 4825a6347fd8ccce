// Reading XML report files back as the viewer does: Xerces-C parses, Xalan-C transforms.
#pragma once

#include <string>

// Parses the file with a validating-off Xerces parser: empty when well-formed, else the first
// error with its line and column.
std::string xml_parse_errors(const std::string& path);
// Transforms the XML file with the stylesheet into out_path: empty on success, else Xalan's
// error text.
std::string xml_transform(const std::string& xml_path, const std::string& xsl_path, const std::string& out_path);
// The fixture file's path under tests/reports/xml/.
std::string xml_fixture(const std::string& name);
// Compares a written file with its golden file byte for byte; TVX_UPDATE_GOLDEN=1 rewrites the
// golden file instead.
void expect_golden(const std::string& path, const std::string& golden_name);
// The file's text with the run's working directory inside data_dir replaced by "DATA_DIR".
std::string without_data_dir(const std::string& text);
