// The print font of a report stylesheet: the font family, size (points) and line height (em)
// of the BODY rule of its "@media print" section, read and rewritten textually.
#pragma once

#include <string>

// Reads the three values from `xsl`; outputs left empty where nothing was found.
void get_print_font_style(const std::string& xsl, std::string& family, std::string& size, std::string& height);
// Writes the print stylesheet "<work>/<report>t.xsl" (preview: "<work>/<report>pview.xsl") with
// the print section's BODY and H1 rules carrying the new values: 0, else -1.
int make_print_font_xsl(const std::string& source, std::string& target, const std::string& family,
                        const std::string& size, const std::string& height);
int make_preview_font_xsl(const std::string& source, std::string& target, const std::string& family,
                          const std::string& size, const std::string& height);
// One rule ("{...}") with the non-empty new values in place of the old ones.
void rewrite_font_rule(const std::string& rule, std::string& out, const std::string& family,
                       const std::string& size, const std::string& height);
