// Turns an HTML page of a report into a text file: the page's positioned blocks, table cells,
// preformatted blocks and flow text are laid out on a grid of character rows and written one
// line a row; a centred horizontal rule (the separator between report pages) becomes a form
// feed and starts the rows again.
#pragma once

#include <string>

// Error text empty on success.
void convert_page_to_text(const std::string& page, const std::string& text_file, std::string& error);
