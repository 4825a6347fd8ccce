// The item records of DISPLAY and PRINT in the readable form of an operations table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "format/dump_text.h"
#include "format/op_dump.h"
#include "format/op_layout.h"

namespace {

// Formats one DISPLAY or PRINT item record and queues the chains it names. op_dump_display_item
// settles the record's size from its attribute word and checks it against the area before it
// builds an item_reader. The reader's methods then fetch fields without further checks, append
// text to the output inherited from dump_text and push chain offsets onto the caller's vector.
struct item_reader : dump_text {
    const unsigned char* base;
    size_t len;
    uint32_t item;
    std::vector<uint32_t>& chains;

    uint32_t be24(int pos) const { return get_be24(base + item + pos); }
    // A numeric operand: its value, or the chain that computes it.
    void numeric(const char* name, int pos) {
        // For example, 0x00000C prints as 12, and 0x800064 prints as chain@100 and queues 100.
        // Zero prints nothing.
        uint32_t v = be24(pos);
        if (v & NUM_CHAIN_BIT) {
            put(" %s=chain@%u", name, v & NUM_IMMEDIATE_MAX);
            chains.push_back(v & NUM_IMMEDIATE_MAX);
        } else if (v) {
            put(" %s=%u", name, v);
        }
    }
    void chain(const char* name, int pos) {
        if (uint32_t v = be24(pos)) {
            put(" %s=chain@%u", name, v);
            chains.push_back(v);
        }
    }
    // A picture: a text, or with NUM_CHAIN_BIT the chain that gives it at run time.
    void picture() {
        uint32_t v = be24(DPI_PICTURE);
        if (!v) return;
        if (v & NUM_CHAIN_BIT) {
            put(" picture=chain@%u", v & NUM_IMMEDIATE_MAX);
            chains.push_back(v & NUM_IMMEDIATE_MAX);
            return;
        }
        // The %s below reads up to a zero byte, so one must exist between the offset and the end
        // of the area. Testing v < len first keeps len - v from wrapping.
        const void* end = v < len ? std::memchr(base + v, 0, len - v) : nullptr;
        if (!end) {
            put(" picture=(bad offset)");
            return;
        }
        put(" picture=\"%s\"", reinterpret_cast<const char*>(base + v));
    }
};

}  // namespace

std::string op_dump_display_item(const unsigned char* base, size_t len, uint32_t item, bool print,
                                 std::vector<uint32_t>& chains) {
    // The attribute word must be readable before the full size is known, so the 18-byte base is
    // checked first. The order of the tests keeps the unsigned subtraction from wrapping.
    if (!item || item >= len || len - item < DPI_BASE_SIZE) return " (bad item)";
    uint16_t attr = static_cast<uint16_t>(get_be16(base + item + DPI_ATTR));
    size_t size = DPI_BASE_SIZE;
    if (attr & DPA_EXTENDED) size = print ? DPI_PRINT_SIZE : DPI_DISPLAY_SIZE;
    // An extended DISPLAY item needs 38 bytes and a PRINT item 48. With 30 bytes left, an extended
    // item passes the first check and stops here, before any chain is queued.
    if (len - item < size) return " (bad item)";
    // The empty braces initialise the dump_text base; the reader keeps a reference to chains, so
    // pushes reach the caller directly.
    item_reader r{{}, base, len, item, chains};
    r.put(" [");
    r.numeric("row", DPI_ROW);
    r.numeric("col", DPI_COL);
    r.chain("value", DPI_VALUE);
    r.picture();
    unsigned char type = base[item + DPI_TYPE];
    // A type byte outside printable ASCII is shown as '?', so a damaged record cannot put control
    // characters into the dump.
    r.put(" attr=0x%04x size=0x%04x type='%c' width=%u", attr, static_cast<uint16_t>(get_be16(base + item + DPI_SIZEWORD)),
          type >= 0x20 && type < 0x7F ? type : '?', base[item + DPI_WIDTH]);
    if (attr & DPA_EXTENDED) {
        r.numeric("scale", DPI_SCALE);
        r.numeric("fg", DPI_FG);
        r.numeric("bg", DPI_BG);
        // The two layouts part after the colours: DISPLAY has a 16-bit tag number at byte 27,
        // PRINT a tag chain at byte 42. A wrong print argument would therefore read one as the
        // other.
        if (print) {
            if (base[item + DPI_FONT]) r.put(" font=%u", base[item + DPI_FONT]);
            r.chain("section", DPI_SECTION);
            r.chain("tag", DPI_PRINT_TAG);
        } else {
            if (uint16_t tag = static_cast<uint16_t>(get_be16(base + item + DPI_TAG))) r.put(" tag=%u", tag);
            r.chain("title", DPI_TITLE);
            r.numeric("title-row", DPI_TITLE_ROW);
            r.numeric("title-col", DPI_TITLE_COL);
        }
    }
    r.put(" ]");
    return r.out;
}
