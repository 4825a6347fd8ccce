/*
 * Turns a compiled operations table into readable text, either whole, one chain or a single
 * operation. A dumper holds the area, the text built so far and a queue of chains. Printing a
 * record or an operation queues the chains it names, and draining the queue prints them, which may
 * queue more until none is left. Links are offsets from the start of the area, with 0 for none,
 * and bad offsets are mostly shown in the text so that a damaged table can still be dumped. The
 * whole-table dump walks the record lists first and drains last.
 */
#include "format/op_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "format/dump_text.h"

namespace {

// Collects text in the inherited `out`. It only borrows the area at `base`, which must outlive it.
// The entry points fill it by aggregate initialisation, so the order of the fields matters.
struct dumper : dump_text {
    const unsigned char* base;
    size_t len;
    // Table compiled with -d: opcode 13 is then longer and has one more operand.
    bool debug;
    std::deque<uint32_t> chains;  // chains still to print
    // Chains ever queued. Entries stay after printing, so a chain named from several places is
    // printed once and chains that name each other don't keep the drain going.
    std::set<uint32_t> queued;
    std::set<uint32_t> reports{};  // report records: REPORT SECTION FINISH names one instead of a section

    // The length is compared with what remains after `off`, so a huge offset can't wrap the sum.
    // With len 100 and off 98, 2 bytes fit and 4 don't.
    bool fits(uint32_t off, size_t n) const { return off != 0 && off < len && n <= len - off; }
    // Gives 0 when the field leaves the area, which callers then treat like an absent link.
    uint32_t be24(uint32_t off, int pos) const { return fits(off, pos + 3) ? get_be24(base + off + pos) : 0; }
    int be16(uint32_t off, int pos) const {
        return fits(off, pos + 2) ? static_cast<uint16_t>(get_be16(base + off + pos)) : 0;
    }
    // A NUL-terminated text of the area, quoted; "(bad offset)" when it leaves the area.
    std::string text(uint32_t off) const {
        if (off == 0) return "-";
        if (off >= len) return "(bad offset)";
        const unsigned char* p = base + off;
        // The search stops at the end of the area, so a text without its NUL is reported instead
        // of being read past the end.
        const void* end = std::memchr(p, 0, len - off);
        if (!end) return "(bad offset)";
        std::string s = "\"";
        for (; *p; ++p) {
            // Newlines, backslashes and other unprintable bytes are escaped, so a text stays on
            // one output line: byte 0x1B becomes \x1b.
            if (*p == '\n') s += "\\n";
            else if (*p == '\\') s += "\\\\";
            else if (*p < 0x20 || *p >= 0x7F) {
                char b[8];
                snprintf(b, sizeof b, "\\x%02x", *p);
                s += b;
            } else s += static_cast<char>(*p);
        }
        return s + "\"";
    }
    // Ignores offset 0, so callers can pass a link without testing it first.
    void queue_chain(uint32_t off) {
        if (off && queued.insert(off).second) chains.push_back(off);
    }

    // Describes one operation on one line without touching `out`. With `queue` set, the chains it
    // names are also put in line for printing; a caller wanting just this line passes false.
    std::string operation(uint32_t off, bool queue) {
        // The first four bytes hold the opcode and the link to the next operation; the full length
        // is known only once the opcode has been read.
        if (!fits(off, 4)) return "(bad offset)";
        int code = base[off + OPR_OPCODE];
        // The engine's read length is used rather than the emitted one, so opcode 85, which the
        // compiler never emits, can be shown too.
        int n = op_read_length(code, debug);
        if (n == 0) {
            char b[48];
            snprintf(b, sizeof b, "(bad opcode %d)", code);
            return b;
        }
        if (!fits(off, n)) return "(bad offset)";
        const op_info& info = op_table_info[code];
        std::string s = info.name;
        for (const op_operand& o : info.operands) {
            if (o.width == 0) break;
            if (o.pos + o.width > n) continue;  // opcode 13 without -d has no slot B
            const unsigned char* p = base + off + o.pos;
            uint32_t v = o.width == 3 ? get_be24(p) : o.width == 2 ? static_cast<uint16_t>(get_be16(p)) : *p;
            char b[64];
            switch (o.kind) {
                case OPK_CHAIN:
                    // The `continue` goes on to the next operand of the loop, so an operand that
                    // is 0 is left out of the line.
                    if (!v) continue;
                    snprintf(b, sizeof b, " %s=chain@%u", o.name, v);
                    if (queue) queue_chain(v);
                    break;
                case OPK_NUMERIC:
                    // Bit 23 tells an offset from a value: 0x000050 prints as 80, while 0x800050
                    // prints as chain@80 and queues the chain at 80.
                    if (v & NUM_CHAIN_BIT) {
                        snprintf(b, sizeof b, " %s=chain@%u", o.name, v & NUM_IMMEDIATE_MAX);
                        if (queue) queue_chain(v & NUM_IMMEDIATE_MAX);
                    } else {
                        snprintf(b, sizeof b, " %s=%u", o.name, v);
                    }
                    break;
                case OPK_WORD: snprintf(b, sizeof b, " %s=0x%04x", o.name, v); break;
                case OPK_BYTE: snprintf(b, sizeof b, " %s=%u", o.name, v); break;
                case OPK_LETTER: snprintf(b, sizeof b, " %s='%c'", o.name, v >= 0x20 && v < 0x7F ? char(v) : '?'); break;
                case OPK_BOXED:
                    if (!v) continue;
                    // The operand points to a 4-byte integer elsewhere in the area; the integer is
                    // shown in brackets, not its offset.
                    if (fits(v, 4)) snprintf(b, sizeof b, " %s=[%d]", o.name, get_be32(base + v));
                    else snprintf(b, sizeof b, " %s=(bad offset)", o.name);
                    break;
                // Records and continuation targets are shown by offset only. A target lies inside
                // some chain, so it is not queued as a chain of its own.
                default:
                    if (!v) continue;
                    snprintf(b, sizeof b, " %s=@%u", o.name, v);
                    break;
            }
            s += b;
        }
        // For literals the A slot is the offset of the bytes and the W slot their size word, so
        // the value itself can follow the operands.
        if (code == OP_PUSH_LITERAL || code == OP_PUSH_TYPED_LITERAL) {
            uint32_t lit = get_be24(base + off + OPR_A);
            int size = static_cast<uint16_t>(get_be16(base + off + OPR_W));
            s += literal(lit, size);
        }
        if (code == OP_DISPLAY || code == OP_PRINT_LAYOUT || code == OP_ACCEPT) {
            // Filled by the helpers below with the chains their descriptor names, which are queued
            // only when the caller asked for it.
            std::vector<uint32_t> named;
            if (code == OP_ACCEPT)
                s += op_dump_accept_desc(base, len, get_be24(base + off + OPR_A),
                                         static_cast<uint16_t>(get_be16(base + off + OPR_W)), named);
            else
                s += op_dump_display_item(base, len, get_be24(base + off + OPR_A), code == OP_PRINT_LAYOUT, named);
            if (queue)
                for (uint32_t c : named) queue_chain(c);
        }
        return s;
    }

    // The bytes of a literal: text for an alpha size word, else hex.
    std::string literal(uint32_t off, int size) const {
        // Any of the bits 0x7800 marks a number, 8 bytes long unless 0x2000 is set. Without them
        // the size word is the text length itself.
        bool numeric = size & 0x7800;
        size_t n = numeric ? 8 : static_cast<size_t>(size);
        if (numeric && (size & 0x2000)) {
            // With 0x2000 the digits before and after the point, five bits each, give the storage
            // size. Size word 0x2100 has 8 and 0 digits, 8 in total, so 4 bytes are read.
            int digits = ((size >> 5) & 31) + (size & 31);
            n = digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
        }
        // An empty literal has no bytes to read, but its offset must still lie inside the area.
        if (!fits(off, n ? n : 1)) return " (bad offset)";
        std::string s = " ";
        if (!numeric) {
            s += '\'';
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = base[off + i];
                s += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
            }
            return s + '\'';
        }
        for (size_t i = 0; i < n; ++i) {
            char b[4];
            snprintf(b, sizeof b, "%02x", base[off + i]);
            s += b;
        }
        return s;
    }

    // A numeric operand: its value, or the chain it names (queued).
    std::string operand(uint32_t v) {
        char b[32];
        if (v & NUM_CHAIN_BIT) {
            snprintf(b, sizeof b, "chain@%u", v & NUM_IMMEDIATE_MAX);
            queue_chain(v & NUM_IMMEDIATE_MAX);
        } else {
            snprintf(b, sizeof b, "%u", v);
        }
        return b;
    }

    // The section record a REPORT SECTION operation points to, on a line of its own.
    void statement_record(uint32_t off) {
        if (!fits(off, 12)) return;
        int code = base[off + OPR_OPCODE];
        uint32_t r = get_be24(base + off + OPR_A);
        // The A slot may name a report record instead, which has another layout and must not be
        // read as a section. This relies on `reports` being filled before chains are printed.
        if (code == OP_REPORT_SECTION && r && !reports.count(r)) {
            if (!fits(r, RSEC_SIZE)) {
                put("    (bad section record)\n");
                return;
            }
            put("    section name chain@%u flags 0x%04x colours %s %s scale %s style chain@%u\n", be24(r, RSEC_NAME),
                be16(r, RSEC_FLAGS), operand(be24(r, RSEC_FG)).c_str(), operand(be24(r, RSEC_BG)).c_str(),
                operand(be24(r, RSEC_SCALE)).c_str(), be24(r, RSEC_STYLE));
            queue_chain(be24(r, RSEC_NAME));
            queue_chain(be24(r, RSEC_STYLE));
        }
    }

    void chain(uint32_t first) {
        put("chain @%u\n", first);
        // Covers this chain only: an operation reached from two chains is printed under both, but
        // a link back into the same chain ends the walk.
        std::set<uint32_t> seen;
        for (uint32_t off = first; off; ) {
            if (!seen.insert(off).second) {
                put("  (loop to @%u)\n", off);
                break;
            }
            std::string op = operation(off, true);
            put("  @%u %s\n", off, op.c_str());
            statement_record(off);
            // Without the first four bytes or a known opcode there is no link to follow. An
            // operation whose operands run past the area is still followed, as its link was
            // readable.
            if (!fits(off, 4) || op_read_length(base[off + OPR_OPCODE], debug) == 0) break;
            off = get_be24(base + off + OPR_NEXT);
        }
    }

    void drain() {
        // Printing a chain may add to the queue, so it is tested afresh each round. Chains come
        // out in the order they were queued.
        while (!chains.empty()) {
            uint32_t c = chains.front();
            chains.pop_front();
            chain(c);
        }
    }

    // Follows a list through the 3-byte link at `link`, calling f for each record, at most once each.
    template <class F> void list(uint32_t first, int link, size_t size, F f) {
        std::set<uint32_t> seen;
        for (uint32_t off = first; off; off = be24(off, link)) {
            // The whole record is checked before `f` sees it, so callbacks may read its bytes
            // directly. A bad offset ends this list but not the dump.
            if (!fits(off, size)) {
                put("  (bad offset %u)\n", off);
                return;
            }
            if (!seen.insert(off).second) {
                put("  (loop to @%u)\n", off);
                return;
            }
            f(off);
        }
    }
};

}  // namespace

// One call adds at most 511 characters. The buffer is appended as a C string, so a NUL byte
// printed with %c would cut off the rest of the piece.
void dump_text::put(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out += buf;
}

std::string op_dump_op(const unsigned char* base, size_t len, uint32_t off, bool debug) {
    dumper d{{}, base, len, debug, {}, {}};
    return d.operation(off, false);
}

std::string op_dump_chain(const unsigned char* base, size_t len, uint32_t first, bool debug) {
    dumper d{{}, base, len, debug, {}, {}};
    // A `first` of 0 queues nothing, and the result is then empty.
    d.queue_chain(first);
    d.drain();
    return d.out;
}

std::string op_dump(const op_table_image& image) {
    const unsigned char* h = image.op.data();
    // The header fields below are read straight from `h`, so the full header must be there first.
    if (image.op.size() < OPH_SIZE) return "(no header)\n";
    // Read before the dumper is built, because the debug bit decides how long opcode 13 is.
    int flags = static_cast<uint16_t>(get_be16(h + OPH_FLAGS));
    dumper d{{}, h, image.op.size(), (flags & OPF_DEBUG) != 0, {}, {}};
    auto u16 = [&](int pos) { return static_cast<uint16_t>(get_be16(h + pos)); };
    d.put("header\n");
    d.put("  time %u\n", static_cast<uint32_t>(get_be32(h + OPH_TIME)));
    d.put("  version %d\n", u16(OPH_VERSION));
    d.put("  ident %s\n", d.text(get_be24(h + OPH_IDENT)).c_str());
    d.put("  entry @%u\n", get_be24(h + OPH_ENTRY));
    d.put("  magic %08x\n", static_cast<uint32_t>(get_be32(h + OPH_MAGIC)));
    d.put("  counts objects %d fields %d screens %d reports %d items %d\n", u16(OPH_OBJECT_COUNT),
          u16(OPH_FIELD_COUNT), u16(OPH_SCREEN_COUNT), u16(OPH_REPORT_COUNT), u16(OPH_ITEM_COUNT));
    d.put("  flags 0x%04x\n", flags);
    d.put("  lengths op %u data %u\n", static_cast<uint32_t>(get_be32(h + OPH_OP_LENGTH)),
          static_cast<uint32_t>(get_be32(h + OPH_DATA_LENGTH)));
    const int dicts[3][2] = {{OPH_DICT1, OPH_DICT1_VERSION}, {OPH_DICT2, OPH_DICT2_VERSION}, {OPH_DICT3, OPH_DICT3_VERSION}};
    for (int i = 0; i < 3; ++i)
        if (get_be24(h + dicts[i][0]) || get_be24(h + dicts[i][1]))
            d.put("  dictionary %d %s version %s\n", i + 1, d.text(get_be24(h + dicts[i][0])).c_str(),
                  d.text(get_be24(h + dicts[i][1])).c_str());
    d.put("  system name %s\n", d.text(get_be24(h + OPH_SYSTEM_NAME)).c_str());
    d.put("  map slots %d\n", u16(OPH_MAP_SLOTS));

    uint32_t items = get_be24(h + OPH_TEXT_ITEMS);
    int item_count = u16(OPH_ITEM_COUNT);
    if (items && item_count) {
        d.put("text items\n");
        // The table is checked as one block, entry 0 included, so the loop can read each entry's
        // bytes directly.
        if (!d.fits(items, size_t(item_count) * TXI_SIZE)) {
            d.put("  (bad offset %u)\n", items);
        } else {
            // Entry 0 is not printed: a count of 3 shows items 1 and 2.
            for (int i = 1; i < item_count; ++i) {
                uint32_t e = items + i * TXI_SIZE;
                d.put("  %d %c len %d %s\n", i, h[e + TXI_KIND], h[e + TXI_LENGTH], d.text(get_be24(h + e + TXI_TEXT)).c_str());
            }
        }
    }

    d.put("objects\n");
    d.list(get_be24(h + OPH_OBJECTS), OBJ_NEXT, OBJ_SIZE, [&](uint32_t o) {
        // A type byte of 0 is shown as '-', since a NUL would end the line early in put.
        d.put("  object @%u %s number %d flags 0x%04x reclen %d record %u file %s type '%c' dict %d id %d\n", o,
              d.text(d.be24(o, OBJ_NAME)).c_str(), d.be16(o, OBJ_NUMBER), d.be16(o, OBJ_FLAGS), d.be16(o, OBJ_RECLEN),
              d.be24(o, OBJ_RECORD), d.text(d.be24(o, OBJ_FILE)).c_str(), h[o + OBJ_FILE_TYPE] ? h[o + OBJ_FILE_TYPE] : '-',
              d.be16(o, OBJ_DICT), d.be16(o, OBJ_DICT_ID));
        d.list(d.be24(o, OBJ_MEMBERS), RECF_NEXT_OBJ, RECF_SIZE, [&](uint32_t m) {
            d.put("    member @%u field @%u at %d\n", m, d.be24(m, RECF_FIELD), d.be16(m, RECF_POS));
        });
        d.list(d.be24(o, OBJ_KEYS), KEY_NEXT, KEY_SIZE, [&](uint32_t k) {
            d.put("    key %d flags 0x%04x\n", h[k + KEY_NUMBER], d.be16(k, KEY_FLAGS));
            d.list(d.be24(k, KEY_PARTS), KPART_NEXT, KPART_SIZE, [&](uint32_t p) {
                d.put("      part field @%u flags 0x%04x\n", d.be24(p, KPART_FIELD), d.be16(p, KPART_FLAGS));
            });
        });
    });

    // Shared by the table's field list and each entry's locals, which use the same descriptor and
    // differ only in indent.
    auto field = [&](uint32_t f, const char* indent) {
        d.put("%sfield @%u %s number %d storage %u occurs %d size 0x%04x element %d type '%c' dict %d id %d flags 0x%04x\n",
              indent, f, d.text(d.be24(f, FD_NAME)).c_str(), d.be16(f, FD_NUMBER), d.be24(f, FD_STORAGE),
              d.be16(f, FD_OCCURS), d.be16(f, FD_SIZEWORD), d.be16(f, FD_ELEMENT), h[f + FD_TYPE] ? h[f + FD_TYPE] : '-',
              d.be16(f, FD_DICT), d.be16(f, FD_DICT_ID), d.be16(f, FD_FLAGS));
    };
    d.put("fields\n");
    d.list(get_be24(h + OPH_FIELDS), FD_NEXT, FD_SIZE, [&](uint32_t f) { field(f, "  "); });

    d.put("entries\n");
    d.list(get_be24(h + OPH_PROCS), PROC_NEXT, PROC_SIZE, [&](uint32_t p) {
        d.put("  entry @%u %s number %d kind %d flags 0x%04x 0x%04x 0x%04x primary @%u slot %d\n", p,
              d.text(d.be24(p, PROC_NAME)).c_str(), d.be16(p, PROC_NUMBER), d.be16(p, PROC_FLAGS_A) & PROC_KIND_MASK,
              d.be16(p, PROC_FLAGS_A), d.be16(p, PROC_FLAGS_B), d.be16(p, PROC_FLAGS_C), d.be24(p, PROC_PRIMARY),
              d.be16(p, PROC_MAP_SLOT));
        const struct { int pos; const char* name; } sections[] = {
            {PROC_WHEN, "when"}, {PROC_BEFORE, "before"}, {PROC_AFTER, "after"}, {PROC_DETAIL, "detail"}, {PROC_TITLE, "title"}};
        // The window is printed when its top or bottom is set; the edges may be chains, which
        // operand queues.
        if (d.be24(p, PROC_WIN_TOP) || d.be24(p, PROC_WIN_BOTTOM))
            d.put("    window %s,%s to %s,%s\n", d.operand(d.be24(p, PROC_WIN_TOP)).c_str(),
                  d.operand(d.be24(p, PROC_WIN_LEFT)).c_str(), d.operand(d.be24(p, PROC_WIN_BOTTOM)).c_str(),
                  d.operand(d.be24(p, PROC_WIN_RIGHT)).c_str());
        if (d.be16(p, PROC_FLAGS_B) & PROCB_REVIEW)
            d.put("    review entries %d lines %d first row %d\n", d.be16(p, PROC_REVIEW_COUNT),
                  d.be16(p, PROC_REVIEW_LINES), d.be16(p, PROC_REVIEW_ROW));
        if (uint32_t q = d.be24(p, PROC_QUERY)) d.put("    query @%u key fields %d key %d\n", q, h[p + PROC_KEY_FIELDS], h[p + PROC_KEY_NUMBER]);
        for (auto& s : sections)
            if (uint32_t c = d.be24(p, s.pos)) {
                d.put("    %s chain@%u\n", s.name, c);
                d.queue_chain(c);
            }
        // These nodes only refer to modes; the mode records themselves are described under
        // "modes".
        d.list(d.be24(p, PROC_MODES), NODE_NEXT, MREF_SIZE, [&](uint32_t m) { d.put("    mode @%u\n", d.be24(m, MREF_MODE)); });
        d.list(d.be24(p, PROC_PARAMS), PARAM_NEXT, PARAM_SIZE, [&](uint32_t n) {
            d.put("    parameter @%u occurs %u\n", d.be24(n, PARAM_FIELD), d.be24(n, PARAM_OCCURS));
        });
        d.list(d.be24(p, PROC_RETURNS), PARAM_NEXT, PARAM_SIZE, [&](uint32_t n) {
            d.put("    returning @%u occurs %u\n", d.be24(n, PARAM_FIELD), d.be24(n, PARAM_OCCURS));
        });
        d.list(d.be24(p, PROC_LOCALS), FD_NEXT, FD_SIZE, [&](uint32_t f) { field(f, "    local "); });
    });

    d.put("modes\n");
    d.list(get_be24(h + OPH_MODES), MODE_NEXT, MODE_SIZE, [&](uint32_t m) {
        d.put("  mode @%u %s action 0x%04x perform @%u security %d icon %d\n", m, d.text(d.be24(m, MODE_NAME)).c_str(),
              d.be16(m, MODE_ACTION), d.be24(m, MODE_PERFORM), h[m + MODE_SECURITY], h[m + MODE_ICON]);
        // These chains are queued without a label here, so they show up only among the chains at
        // the end.
        for (int pos : {MODE_PROMPT, MODE_HELP, MODE_WHEN}) d.queue_chain(d.be24(m, pos));
    });

    d.put("reports\n");
    d.list(get_be24(h + OPH_REPORTS), REP_NEXT, REP_SIZE, [&](uint32_t r) {
        d.put("  report @%u %s number %d flags 0x%04x header @%u footer @%u\n", r, d.text(d.be24(r, REP_NAME)).c_str(),
              d.be16(r, REP_NUMBER), d.be16(r, REP_FLAGS), d.be24(r, REP_HEADER), d.be24(r, REP_FOOTER));
        // Must happen before the drain, where statement_record uses it to tell reports from
        // sections.
        d.reports.insert(r);
        d.put("    page length %s depth %s width %s margin %s font %s\n", d.operand(d.be24(r, REP_LENGTH)).c_str(),
              d.operand(d.be24(r, REP_DEPTH)).c_str(), d.operand(d.be24(r, REP_WIDTH)).c_str(),
              d.operand(d.be24(r, REP_MARGIN)).c_str(), d.operand(d.be24(r, REP_FONT)).c_str());
        for (int pos : {REP_TITLE, REP_FORM, REP_FILE}) d.queue_chain(d.be24(r, pos));
    });

    // This heading and the next two appear only when their list exists, unlike those above from
    // "objects" to "reports", which are printed even for an empty list.
    if (uint32_t v = get_be24(h + OPH_VERSIONS)) {
        d.put("versions\n");
        d.list(v, NODE_NEXT, VERR_SIZE, [&](uint32_t n) {
            d.put("  %s from %s\n", d.text(d.be24(n, VERR_TEXT)).c_str(), d.text(d.be24(n, VERR_SOURCE)).c_str());
        });
    }
    if (uint32_t v = get_be24(h + OPH_LINKS)) {
        d.put("links\n");
        d.list(v, NODE_NEXT, LINKN_SIZE, [&](uint32_t n) {
            d.put("  %d %s\n", d.be16(n, LINKN_ORDINAL), d.text(d.be24(n, LINKN_TARGET)).c_str());
        });
    }
    if (uint32_t v = get_be24(h + OPH_MAPS)) {
        d.put("screen maps\n");
        // Uses the same node layout as the links, but the target is the offset of an entry, not of
        // a text.
        d.list(v, NODE_NEXT, LINKN_SIZE, [&](uint32_t n) {
            d.put("  %d entry @%u\n", d.be16(n, LINKN_ORDINAL), d.be24(n, LINKN_TARGET));
        });
    }
    d.put("data %zu bytes\n", image.data.size());
    // Comes last, when the records have queued their chains and `reports` is complete, so the
    // chains follow all the tables.
    d.drain();
    return d.out;
}
