// Reading an operations table the real compiler wrote: records at offsets, their big-endian
// fields and texts, and lists of named records, through the shared record layouts.
#pragma once

#include <string>
#include <vector>

#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_file.h"
#include "format/op_layout.h"

struct table_reader {
    op_table_image image;

    const unsigned char* at(uint32_t off) const { return image.op.data() + off; }
    uint32_t be24(uint32_t off, int pos) const { return get_be24(at(off) + pos); }
    uint16_t be16(uint32_t off, int pos) const { return static_cast<uint16_t>(get_be16(at(off) + pos)); }
    std::string text(uint32_t off) const { return off ? reinterpret_cast<const char*>(at(off)) : ""; }
    uint32_t header(int pos) const { return get_be24(image.op.data() + pos); }

    // The first record of a list whose name (an offset at name_pos) is `name`, 0 when none.
    uint32_t find_in(uint32_t first, int next_pos, int name_pos, const std::string& name) const {
        for (uint32_t off = first; off; off = be24(off, next_pos))
            if (text(be24(off, name_pos)) == name) return off;
        return 0;
    }
    // The kind letter and text of the text item numbered `item`, as "K text".
    std::string text_item(uint16_t item) const {
        const unsigned char* items = at(header(OPH_TEXT_ITEMS));
        return std::string(1, static_cast<char>(items[item * TXI_SIZE + TXI_KIND])) + " " +
               text(get_be24(items + item * TXI_SIZE + TXI_TEXT));
    }
    // The text item a chain starts by pushing, as text_item gives it; "?" for any other chain.
    std::string pushed_item(uint32_t chain) const {
        if (!chain || at(chain)[OPR_OPCODE] != OP_PUSH_TEXT_ITEM) return "?";
        return text_item(be16(chain, OPR_A_WORD));
    }
    // A key's parts as field names, "-" before a descending one.
    std::vector<std::string> key_parts(uint32_t key) const {
        std::vector<std::string> out;
        for (uint32_t p = be24(key, KEY_PARTS); p; p = be24(p, KPART_NEXT))
            out.push_back(std::string(be16(p, KPART_FLAGS) & KPARTF_DESCENDING ? "-" : "") +
                          text(be24(be24(p, KPART_FIELD), FD_NAME)));
        return out;
    }
};

// The diagnostic of prog.spl that a line of the compiler's output gives, without file and line
// (a diagnostic at the end of the file has no line); false when the line gives none.
inline bool prog_diagnostic(const std::string& line, std::string* text) {
    if (line.rfind("prog.spl, line ", 0) == 0) *text = line.substr(line.find(':') + 2);
    else if (line.rfind("prog.spl, ", 0) == 0) *text = line.substr(10);
    else return false;
    return true;
}
