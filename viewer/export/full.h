// The full-report export's processing: the page-range XML and section tree of the chosen pages,
// and the data file of the chosen columns grouped by section.
#pragma once

#include "viewer/export/model.h"

#include <string>

void full_export_set_paths(full_export& m);
void full_export_read_pages(full_export& m, std::string& message);
void full_export_read_xml(full_export& m, const std::string& xml, std::string& message);
void full_export_load_pages(full_export& m, std::string& message);
void full_export_load_xml(full_export& m, const std::string& xml, std::string& message);
void full_export_split(full_export& m, std::string& message);
void full_export_remove_files(full_export& m);
