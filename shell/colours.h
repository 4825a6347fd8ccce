// Colour schemes: snapshots of the attribute colours that all painting reads, loaded from and
// saved to the user's key store. Colours are 0x00BBGGRR.
#pragma once

#include "screen/gui/ctl_colours.h"

#include <cstdint>
#include <string>

class colour_scheme {
public:
    colour_scheme() { from_current(); }
    virtual ~colour_scheme() = default;
    void from_current() { colours = current_colours; }
    void apply() const { current_colours = colours; }
    // An empty name is the default scheme. Load: 1 when the scheme's key existed (then applied).
    int load(const std::string& name);
    void save(const std::string& name) const;
    attr_colours colours;
};

void delete_scheme(const std::string& name);

// A colour as written: its name when it is one of the sixteen named colours, else decimal.
std::string colour_text(uint32_t colour);
// A colour name (any letter case) or a decimal number; anything else is 0.
uint32_t colour_from_text(const std::string& text);
// The key of a scheme: "/", "\" and "&" of the name become "_".
std::string scheme_key(const std::string& name);
