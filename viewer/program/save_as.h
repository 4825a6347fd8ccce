// Save As of the viewer: the report saved whole as html (the report transformed with its
// stylesheet), htm (the print html of all pages), xml (the report itself) or txt (the pages as
// text), chosen by the end of the target's name; and the same from the pages the engine sent.
#pragma once

#include <string>

// The kind of a Save As target by its ending (either case): 6 html or htm, 8 xml, 9 txt, 0 none;
// htm is given back as 7.
int save_as_kind(const std::string& path);
// Local mode: writes the target; error empty on success.
void save_report_as(const std::string& target, std::string& error);
// Engine mode: writes the target from the page file the engine sent for the kind.
void save_received_as(int kind, const std::string& received, const std::string& target, std::string& error);
