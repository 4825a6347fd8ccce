// How the texts of texts, entry fields and box titles are prepared before they are shown.
#pragma once

#include <string>

struct scr_object;

// Drops every trailing character of code 32 or below.
std::string trim_trailing(std::string text);
// A text object's text as shown: right-aligned texts lose their leading blanks, a right-aligned
// prompt its blanks before a final colon, and right-aligned or centred texts ending in a blank
// their trailing blanks. At most 1023 characters.
std::string prepare_text(const scr_object* object, const std::string& text);
