// A part of an output that a test compares: the text from a marker to its end.
#pragma once

#include <string>

// The text from the first place `marker` stands in it to its end; where it does not stand there,
// a line saying so followed by the whole text, so that a comparison fails and shows what there was.
inline std::string text_from(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return "(no \"" + marker + "\" in the text)\n" + text;
    return text.substr(at);
}
