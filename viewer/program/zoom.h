// The zoom stylesheet: a copy of the report's stylesheet whose screen body style carries the
// zoom factor (or the page-width or held-heading variant), written anew at every change; and
// the zoom remembered per report width in the user's key store.
#pragma once

#include <string>

struct zoom_sheet {
    std::string path;      // "<work>/<run id>zoom.xsl", made on first use
    int current = 100;     // the zoom last written; 200 = page width
    int default_zoom = 100;
    int hold_heading = 0;  // 1 while the stylesheet is the held-heading variant
};

extern const char* const saved_zoom_key;  // "Software\TALVEX\LEAFSCOPEINIT\ZOOM"

bool is_zoom_value(int z);  // 50, 55, ..., 150 and 200

void zoom_sheet_restore(int width, std::string& error);
void zoom_sheet_apply(int zoom, std::string& error);
void zoom_sheet_hold_heading(std::string& error);
void zoom_sheet_load(int width);
int zoom_sheet_save(int width, int zoom);
void zoom_sheet_destroy();

// A copy of source with the zoom as the first declaration of the screen section's body rule.
void setZoom(int zoom, const std::string& source, const std::string& target, std::string& error);

// The page-width and held-heading variants of a full or a basic report's stylesheet.
void setPageWidthForFullXml(const std::string& source, const std::string& target, std::string& error);
void setPageWidthForBasicXml(const std::string& source, const std::string& target, std::string& error);
void setHoldHeadingForFullXml(const std::string& source, const std::string& target, std::string& error);
void setHoldHeadingForBasicXml(const std::string& source, const std::string& target, std::string& error);
