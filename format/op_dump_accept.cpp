// The fields of an ACCEPT descriptor in the readable dump: only the bytes the descriptor has,
// every offset checked against the area.
#include <cstdio>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "format/op_dump.h"
#include "format/op_layout.h"

namespace {

// Formats one ACCEPT descriptor as bracketed text and collects the operation chains it refers to.
// op_dump_accept_desc first proves that the whole descriptor lies in the area, then walks a table
// of slots and hands each to the accept_view method for its kind. The methods append to one shared
// string and push chain offsets onto the caller's vector, so the caller can dump those chains
// later. A slot beyond the descriptor's length, or holding zero, prints nothing. Reads relative to
// the descriptor are unchecked in themselves and rely on that first test plus has(), while list
// nodes and picture text elsewhere in the area are tested with fits().
struct accept_view {
    const unsigned char* base;
    size_t len;
    uint32_t desc;
    int length;
    std::vector<uint32_t>& chains;

    // Comparing n with len - off, after off < len is known, cannot wrap as off + n could. With len
    // 100 and off 95, a 12-byte node fails because only 5 bytes remain.
    bool fits(uint32_t off, size_t n) const { return off != 0 && off < len && n <= len - off; }
    // Clauses at the end of a descriptor may be absent. With length 26, the help slot at 26 would
    // need 29 bytes and so does not exist.
    bool has(int pos, int n) const { return pos + n <= length; }
    // Reads without a check: the caller must have established that the slot exists.
    uint32_t u24(int pos) const { return get_be24(base + desc + pos); }
    unsigned u16(int pos) const { return static_cast<uint16_t>(get_be16(base + desc + pos)); }

    // A chain: " name=chain@N", queued for the dump.
    void chain(std::string& s, const char* name, uint32_t off) {
        // Zero means no chain and must not be queued. The offset itself is not tested here, only
        // printed and passed on.
        if (!off) return;
        s += std::string(" ") + name + "=chain@" + std::to_string(off);
        chains.push_back(off);
    }
    void chain_at(std::string& s, const char* name, int pos) {
        if (has(pos, 3)) chain(s, name, u24(pos));
    }
    // A numeric operand: a literal, or a chain.
    void operand(std::string& s, const char* name, int pos) {
        // The top bit tells the two forms apart: 0x000005 prints as 5, while 0x800040 prints as
        // chain@64 and is queued. A literal zero is the same as no operand.
        if (!has(pos, 3)) return;
        uint32_t v = u24(pos);
        if (v & NUM_CHAIN_BIT) chain(s, name, v & NUM_IMMEDIATE_MAX);
        else if (v) s += std::string(" ") + name + "=" + std::to_string(v);
    }
    // These offsets point at records or single operations, not at chains to follow, so they are
    // printed but never queued.
    void offset(std::string& s, const char* name, int pos) {
        if (!has(pos, 3) || !u24(pos)) return;
        s += std::string(" ") + name + "=@" + std::to_string(u24(pos));
    }
    // ALLOW or DISALLOW values: "(chain[..chain][:title] ...)".
    void values(std::string& s, const char* name, int pos) {
        if (!has(pos, 3) || !u24(pos)) return;
        s += std::string(" ") + name + "=(";
        int n = 0;
        // The limit of 1000 nodes ends a damaged list whose next offsets form a loop. The step to
        // the next node reads only from a node that has passed fits(), since a failure breaks out
        // first.
        for (uint32_t node = u24(pos); node && n < 1000; node = get_be24(base + node + AVN_NEXT), ++n) {
            if (!fits(node, AVN_SIZE)) {
                s += "(bad offset)";
                break;
            }
            if (n) s += ' ';
            uint32_t value = get_be24(base + node + AVN_VALUE), upper = get_be24(base + node + AVN_UPPER),
                     title = get_be24(base + node + AVN_TITLE);
            s += "@" + std::to_string(value);
            if (value) chains.push_back(value);
            // A zero upper end marks a single value. A range from chain 40 to chain 52 prints as
            // @40..@52, and both ends are queued.
            if (upper) {
                s += "..@" + std::to_string(upper);
                chains.push_back(upper);
            }
            if (title) {
                s += ":@" + std::to_string(title);
                chains.push_back(title);
            }
        }
        s += ')';
    }
    // PICTURE: a chain, or the text itself.
    void picture(std::string& s) {
        // Needs no has() test: the slot ends at byte 18, inside the 26 bytes that every accepted
        // descriptor has.
        uint32_t p = u24(ACD_PICTURE);
        if (!p) return;
        if (p & NUM_CHAIN_BIT) {
            chain(s, "picture", p & NUM_IMMEDIATE_MAX);
        } else if (fits(p, 1)) {
            std::string text;
            // The text need not be terminated inside the area: the loop stops at a zero byte, at
            // the end of the area or after 80 characters.
            for (uint32_t i = p; i < len && base[i] && text.size() < 80; ++i) text += static_cast<char>(base[i]);
            s += " picture='" + text + "'";
        }
    }
    // Function-key blocks: "(0xKEY:chain@N ...)".
    void keys(std::string& s) {
        if (!has(ACD_KEYS, 3) || !u24(ACD_KEYS)) return;
        s += " keys=(";
        int n = 0;
        // Same walk as in values(): bounded against loops, with each node checked before it is
        // read.
        for (uint32_t node = u24(ACD_KEYS); node && n < 1000; node = get_be24(base + node + AKN_NEXT), ++n) {
            if (!fits(node, AKN_SIZE)) {
                s += "(bad offset)";
                break;
            }
            char b[48];
            uint32_t block = get_be24(base + node + AKN_BLOCK);
            // The cast to 16 bits keeps a code such as 0xFFF6 at four hex digits, even if the
            // reader returns it sign-extended.
            std::snprintf(b, sizeof b, "%s0x%04x:chain@%u", n ? " " : "",
                          static_cast<unsigned>(static_cast<uint16_t>(get_be16(base + node + AKN_KEY))), block);
            s += b;
            if (block) chains.push_back(block);
        }
        s += ')';
    }
};

// The slots of the descriptor after its words, in the order they are shown.
enum class slot_kind { operand, offset, chain, values, keys, picture, fill, tag };
// One printable slot: kind selects the method and pos is the byte position in the descriptor. The
// keys, picture, fill and tag kinds use fixed positions and labels in their own code, so name and
// pos have no effect for them.
struct accept_slot {
    slot_kind kind;
    const char* name;
    int pos;
};
// The table order is the output order and follows the byte positions. A new slot of an existing
// kind needs only a row here; a new kind also needs a case in op_dump_accept_desc.
const accept_slot accept_slots[] = {
    {slot_kind::operand, "row", ACD_ROW},
    {slot_kind::operand, "col", ACD_COL},
    {slot_kind::offset, "prev", ACD_PREV},
    {slot_kind::offset, "field", ACD_FIELD},
    {slot_kind::chain, "subscript", ACD_SUBSCRIPT},
    {slot_kind::picture, "picture", ACD_PICTURE},
    {slot_kind::chain, "help", ACD_HELP},
    {slot_kind::chain, "title", ACD_TITLE},
    {slot_kind::chain, "default", ACD_DEFAULT},
    {slot_kind::chain, "validations", ACD_VALIDATIONS},
    {slot_kind::values, "allow", ACD_ALLOW},
    {slot_kind::chain, "when", ACD_WHEN},
    {slot_kind::keys, "keys", ACD_KEYS},
    {slot_kind::operand, "title_row", ACD_TITLE_ROW},
    {slot_kind::operand, "title_col", ACD_TITLE_COL},
    {slot_kind::values, "disallow", ACD_DISALLOW},
    {slot_kind::fill, "fill", ACD_FILL},
    {slot_kind::offset, "object", ACD_OBJECT},
    {slot_kind::offset, "lookup", ACD_LOOKUP},
    {slot_kind::chain, "before", ACD_BEFORE},
    {slot_kind::operand, "fg", ACD_FG},
    {slot_kind::operand, "bg", ACD_BG},
    {slot_kind::operand, "time_out", ACD_TIME_OUT},
    {slot_kind::offset, "help_screen", ACD_HELP_SCREEN},
    {slot_kind::tag, "tag", ACD_TAG},
    {slot_kind::chain, "help_context", ACD_HELP_CONTEXT},
    {slot_kind::operand, "help_number", ACD_HELP_NUMBER},
    {slot_kind::operand, "scale", ACD_SCALE},
};

}  // namespace

std::string op_dump_accept_desc(const unsigned char* base, size_t len, uint32_t desc, int length,
                                std::vector<uint32_t>& chains) {
    accept_view v{base, len, desc, length, chains};
    // The minimum is tested first, so a negative length is rejected before the cast could turn it
    // into a huge size. After this line the four words at bytes 18 to 25 can be read without
    // has().
    if (length < ACD_MIN_SIZE || !v.fits(desc, static_cast<size_t>(length))) return " [(bad offset)]";
    std::string s = " [";
    char b[96];
    std::snprintf(b, sizeof b, "flags=0x%04x look=0x%04x size=0x%04x width=%u", v.u16(ACD_FLAGS), v.u16(ACD_LOOK),
                  v.u16(ACD_SIZEWORD), v.u16(ACD_WIDTH));
    s += b;
    for (const accept_slot& slot : accept_slots) {
        switch (slot.kind) {
            case slot_kind::operand: v.operand(s, slot.name, slot.pos); break;
            case slot_kind::offset: v.offset(s, slot.name, slot.pos); break;
            case slot_kind::chain: v.chain_at(s, slot.name, slot.pos); break;
            case slot_kind::values: v.values(s, slot.name, slot.pos); break;
            case slot_kind::keys: v.keys(s); break;
            case slot_kind::picture: v.picture(s); break;
            case slot_kind::fill:
                // The fill slot is a single byte, so it is tested with a size of 1 and not through
                // the 3-byte methods.
                if (v.has(ACD_FILL, 1) && base[desc + ACD_FILL]) {
                    std::snprintf(b, sizeof b, " fill='%c'", base[desc + ACD_FILL]);
                    s += b;
                }
                break;
            case slot_kind::tag:
                if (v.has(ACD_TAG, 2) && v.u16(ACD_TAG)) s += " tag=" + std::to_string(v.u16(ACD_TAG));
                break;
        }
    }
    s += ']';
    return s;
}
