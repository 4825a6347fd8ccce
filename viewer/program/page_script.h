// The scripts the viewer puts into its pages, run by the browser once a page has loaded. Every
// such script begins with the one start tag below, which is also how the search finds a page's
// own load script to add its lines to.
#pragma once

#include <string>

extern const char* const onload_script_start;  // without its line end
// Zooms the page so that its header ("PageHeader") fills the window's width.
extern const char* const page_width_script;
// Sizes the detail box ("KeepBottom") to the window height left under the header ("KeepTop").
extern const char* const held_heading_script;
// Opens every collapsed section and scrolls the highlighted hit ("Find1") into view; lines of
// their own, added inside a load script.
std::string show_hit_script();
