// The attribute colours that all painting reads, and colour schemes: snapshots of them that are
// loaded from and saved to the user's key store. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>

struct colour_pair {
    uint32_t text, back;
};

struct attr_colours {
    colour_pair reverse{0xFFFFFF, 0x800000}, blink{0xFFFFFF, 0x008000};
    uint32_t dim = 0x000000;
    colour_pair normal{0x800000, 0xC0C0C0}, datacurr{0x000000, 0xFFFFFF}, datanorm{0x000000, 0xFFFFFF},
        datastatic{0x800000, 0xC0C0C0}, datareview{0xFFFFFF, 0x800000}, dataaltrow{0x000000, 0xFFFFFF},
        button{0x000000, 0xC0C0C0}, defbutton{0xFFFFFF, 0x800000};
    bool button_theme = true;
};

// The current colours (the program-start values until a scheme is applied).
extern attr_colours current_colours;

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
