// The packed report file (".tqr"): the stylesheet text, one separator line, then the report
// XML text, all with carriage return and line feed line ends and nothing else around them.
// Files are read and written as text: CR LF reads as LF, LF is written as CR LF. Every operation
// reports by an error text, empty on success.
#pragma once

#include "viewer/common/util.h"

#include <string>

// The separator line's 84 characters (without its line end); its spelling is the file format.
extern const char* const tqr_separator;

// Packs package.xsl_file and package.xml_file into package.packed_file.
void write_tqr(const temp_file_set& package, std::string& error);
// Unpacks a packed file into the two given paths.
void read_tqr(const std::string& packed, const std::string& xml_path, const std::string& xsl_path,
              std::string& error);
// Copies a text file line by line, replacing the destination.
void copy_text_file(const std::string& destination, const std::string& source, std::string& error);
