// The statement listing read back by the compiler: every statement of the example programs, the
// guide's examples and the test programs is compiled with -d, listed, and its listed text
// compiled again in the same procedure; the statement compiled from the listing must have the
// same chains as the original.
//
// "The same" is decided on what the listing shows, compared by content, never by offset: the
// statement's keyword code, the opcode of its operation, the names of the fields, objects and
// procedures it names, and each expression chain it lists, operation by operation (opcode,
// relation or size word, the names of pushed fields, the bytes of literals, built-in codes and
// argument counts, sub-chains likewise). Offsets, links and the clauses the listing does not
// show (positions, pictures, ON ERROR lists, ...) are not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/interp.h"
#include "engine/listing.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/support/hex_text.h"
#include "tests/support/lines_of.h"

namespace fs = std::filesystem;

namespace {

struct source_file {
    std::string name;  // where it comes from
    std::string text;
};

std::vector<source_file> listing_sources() {
    std::vector<source_file> out;
    std::vector<std::string> paths;
    for (const auto& e : fs::directory_iterator(TVX_EXAMPLES))
        if (e.path().extension() == ".spl") paths.push_back(e.path().string());
    for (const auto& e : fs::recursive_directory_iterator(TVX_TEST_ROOT))
        if (e.path().extension() == ".spl") paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) out.push_back({p, read_file(p)});
    std::string guide = read_file(TVX_GUIDE);
    size_t at = 0;
    int n = 0;
    while ((at = guide.find("```spl\n", at)) != std::string::npos) {
        size_t body = at + 7, end = guide.find("```", body);
        if (end == std::string::npos) break;
        out.push_back({"language.md example " + std::to_string(n++), guide.substr(body, end - body)});
        at = end + 3;
    }
    return out;
}

// Compiles name (in the root's work folder) with -d: 0 when it compiled.
int compile_debug(const engine_root& root, const std::string& name) {
    std::string out;
    return run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() + "' '" + root.root() +
                           "/bin/tvxcompile' -d -l -n '" + name + "'",
                       &out);
}

// A compiled table loaded in process as the first level's, for the time of the object.
struct loaded_table {
    explicit loaded_table(const std::string& path) {
        set_level(first_level);
        batch_mode = 1;
        try {
            ok = load_program(path.c_str(), 1, 0) == 0;
        } catch (const tidy_up_exit&) {
        }
    }
    ~loaded_table() { unload_table(first_level); }
    bool ok = false;
};

const unsigned char* at(uint32_t off) { return op_table_base + off; }
uint32_t be24(uint32_t off, int pos) { return get_be24(at(off) + pos); }
std::string name_at(uint32_t rec, int pos) {
    uint32_t n = rec ? be24(rec, pos) : 0;
    return n ? reinterpret_cast<const char*>(at(n)) : "";
}

std::string chain_sig(uint32_t chain) {
    std::ostringstream s;
    for (uint32_t op = chain; op; op = be24(op, OPR_NEXT)) {
        const unsigned char* o = at(op);
        int code = o[OPR_OPCODE];
        s << code;
        switch (code) {
            case OP_COMPARE:
                s << ":" << std::hex << get_be16(o + OPR_W) << std::dec;
                if (get_be16(o + OPR_W) & REL_LIKE) s << "~like";
                break;
            case OP_PUSH_FIELD:
                s << ":" << name_at(get_be24(o + OPR_B), FD_NAME);
                if (get_be24(o + OPR_C)) s << "[" << chain_sig(get_be24(o + OPR_C)) << "]";
                break;
            case OP_PUSH_LITERAL:
            case OP_PUSH_TYPED_LITERAL:
            case OP_PUSH_OBJECT_REF: {
                uint16_t w = static_cast<uint16_t>(get_be16(o + OPR_W));
                s << ":" << std::hex << w << std::dec << "="
                  << hex_text(at(get_be24(o + OPR_A)), fld_is_number(w) ? fld_size_bytes(w) : w);
                break;
            }
            case OP_EVAL: s << "{" << chain_sig(get_be24(o + OPR_A)) << "}"; break;
            case OP_BUILTIN:
                s << ":" << get_be16(o + OPR_A_WORD) << "/" << int(o[OPR_A_BYTE]);
                if (get_be24(o + OPR_B)) s << "/" << std::hex << get_be32(at(get_be24(o + OPR_B))) << std::dec;
                break;
            case OP_PUSH_FIELD_REF: s << ":" << name_at(get_be32(at(get_be24(o + OPR_A))), FD_NAME); break;
            case OP_PUSH_MODE: s << ":" << static_cast<int32_t>(get_be32(at(get_be24(o + OPR_A)))); break;
            case OP_PUSH_TEXT_ITEM: {
                int length = 0;
                const char* t = text_item(get_be16(o + OPR_A_WORD), &length);
                s << ":'" << std::string(t, length) << "'";
                break;
            }
            default: break;
        }
        s << " ";
    }
    return s.str();
}

// What the listing of the statement at the marker shows, by content.
std::string statement_sig(uint32_t marker) {
    std::ostringstream s;
    s << std::hex << get_be32(at(be24(marker, OPR_C))) << std::dec << "|";
    uint32_t op = be24(marker, OPR_NEXT);
    if (!op || at(op)[OPR_OPCODE] == OP_STATEMENT) return s.str();
    const unsigned char* o = at(op);
    uint32_t a = get_be24(o + OPR_A);
    int code = o[OPR_OPCODE];
    s << code << "|";
    switch (code) {
        case OP_ASSIGN:
            s << name_at(get_be24(o + OPR_B), FD_NAME) << "[" << chain_sig(get_be24(o + OPR_C)) << "]=" << chain_sig(a);
            break;
        case OP_IF:
        case OP_WHILE:
        case OP_SWITCH: s << chain_sig(a); break;
        case OP_CASE:
            for (uint32_t n = a; n; n = be24(n, CASEV_NEXT)) {
                uint16_t w = static_cast<uint16_t>(get_be16(at(n) + CASEV_SIZEWORD));
                s << std::hex << w << std::dec << "=" << hex_text(at(be24(n, CASEV_VALUE)), fld_is_number(w) ? fld_size_bytes(w) : w)
                  << " ";
            }
            break;
        case OP_MESSAGE:
        case OP_ABORT: s << (a ? chain_sig(be24(a, MSGI_VALUE)) : ""); break;
        case OP_ACCEPT: s << name_at(be24(a, ACD_FIELD), FD_NAME) << "[" << chain_sig(be24(a, ACD_SUBSCRIPT)) << "]"; break;
        case OP_CLOSE:
        case OP_UNLOCK: s << name_at(a, OBJ_NAME) << (get_be16(o + OPR_W) & CLOSEF_REMOVE); break;
        case OP_COMMAND:
        case OP_CALL:
        case OP_QUERY: s << chain_sig(be24(a, RUN_NAME)); break;
        case OP_DELETE:
        case OP_INITIALISE:
        case OP_INSERT:
        case OP_RESTORE:
        case OP_SAVE:
        case OP_UPDATE: s << name_at(a, OBJ_NAME); break;
        case OP_DISPLAY:
        case OP_PRINT_LAYOUT: s << (a ? chain_sig(be24(a, DPI_VALUE)) : ""); break;
        case OP_DO:
        case OP_DO_PARAMS: s << name_at(a, PROC_NAME); break;
        case OP_GET:
        case OP_POSITION: s << name_at(be24(a, ACC_OBJECT), OBJ_NAME); break;
        case OP_EXTRACT: s << name_at(be24(be24(a, EXB_ACCESS), ACC_OBJECT), OBJ_NAME); break;
        case OP_OPEN: s << name_at(be24(a, OPEN_OBJECT), OBJ_NAME) << " " << chain_sig(be24(a, OPEN_FILE)); break;
        case OP_SERIAL:
            s << name_at(be24(be24(a, SER_ACCESS), ACC_OBJECT), OBJ_NAME) << " " << name_at(be24(a, SER_FIELD), FD_NAME);
            break;
        case OP_OPTION: s << chain_sig(be24(a, OPT_TEXT)); break;
        default: break;
    }
    return s.str();
}

uint32_t first_marker_of(uint32_t proc) {
    for (int chain : {PROC_BEFORE, PROC_DETAIL, PROC_AFTER}) {
        uint32_t first = be24(proc, chain);
        if (!first) continue;
        for (uint32_t op = first; op; op = be24(op, OPR_NEXT))
            if (at(op)[OPR_OPCODE] == OP_STATEMENT) return op;
        return 0;
    }
    return 0;
}

std::vector<uint32_t> markers_of(uint32_t proc) {
    std::vector<uint32_t> out;
    for (uint32_t m = first_marker_of(proc); m; m = be24(m, OPR_A)) out.push_back(m);
    return out;
}

uint32_t proc_named(const std::string& name) {
    for (uint32_t p = be24(0, OPH_PROCS); p; p = be24(p, PROC_NEXT))
        if (name_at(p, PROC_NAME) == name) return p;
    return 0;
}

struct listed {
    std::string proc;     // the procedure's name
    std::string keyword;  // the statement's keyword as listed
    std::string text;     // the listed statement without its "name+n: " prefix
    std::string sig;      // what the listing shows of the original, by content
    size_t index = 0;     // its place among the procedure's markers
    std::string excuse;   // when the statement cannot come back the same: why
};

// Why a statement whose listing does not compile back to the same chains cannot, from what the
// original holds; "" when it should. The reasons lie in what the listing shows.
std::string excuse_for(uint32_t marker, const std::string& keyword, const std::string& text) {
    uint32_t op = be24(marker, OPR_NEXT);
    int code = op ? at(op)[OPR_OPCODE] : 0;
    uint32_t a = op ? be24(op, OPR_A) : 0;
    if (text == keyword)
        return "only its keyword is listed: the listing gives no operands for this statement kind, and a "
               "block or section word compiles only in its own place";
    if (text.size() >= static_cast<size_t>(LISTING_TEXT_MAX))
        return "an expression text is cut at 255 characters";
    if (code == OP_DO_PARAMS) return "a DO lists the procedure's name, not its PARAMETERS and RETURNING lists";
    bool placed = (code == OP_DISPLAY && a && be24(a, DPI_ROW)) || (code == OP_ACCEPT && a && be24(a, ACD_ROW)) ||
                  (code == OP_OPTION && a && be24(a, OPT_ROW));
    if (placed) return "its @ row and column are not listed, and the compiler requires them here";
    std::string sig = statement_sig(marker);
    if (sig.find("87:") != std::string::npos)
        return "a TRANSLATE text lists as its text in quotes, which compiles back to a plain literal";
    if (sig.find("~like") != std::string::npos)
        return "LIKE lists as \"=\": the relation text is made of the outcome bits alone";
    if (std::count(text.begin(), text.end(), '\'') % 2 != 0 || text.find("''") != std::string::npos)
        return "a quote inside a text is listed as it stands, not doubled";
    return "";
}

// Lists every statement of the loaded table.
std::vector<listed> list_all() {
    std::vector<listed> out;
    for (uint32_t p = be24(0, OPH_PROCS); p; p = be24(p, PROC_NEXT)) {
        std::vector<uint32_t> ms = markers_of(p);
        for (size_t i = 0; i < ms.size(); ++i) {
            displayed_proc = p;
            displayed_number = 0;
            list_statement(ms[i], 0);
            std::string line = listing_line;
            size_t colon = line.find(": ");
            listed l;
            l.proc = name_at(p, PROC_NAME);
            l.text = colon == std::string::npos ? line : line.substr(colon + 2);
            l.keyword = l.text.substr(0, l.text.find(' '));
            l.sig = statement_sig(ms[i]);
            l.index = i;
            l.excuse = excuse_for(ms[i], l.keyword, l.text);
            out.push_back(l);
        }
    }
    displayed_proc = 0;
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The source with `lines` put before the line that ends the block named proc; "" when there
// is no such block.
std::string insert_into_block(const std::string& text, const std::string& proc, const std::string& lines) {
    std::vector<std::string> all = lines_of(text);
    static const std::set<std::string> starts = {"procedure", "screen", "menu", "api"};
    size_t begin = all.size();
    for (size_t i = 0; i < all.size() && begin == all.size(); ++i) {
        std::istringstream w(lower(all[i]));
        std::string first, second;
        w >> first >> second;
        if (starts.count(first) && second == proc) begin = i;
    }
    if (begin == all.size()) return "";
    for (size_t i = begin + 1; i < all.size(); ++i) {
        std::istringstream w(lower(all[i]));
        std::string first;
        w >> first;
        if (first == "end-procedure" || first == "end-screen" || first == "end-menu" || first == "end-api") {
            all.insert(all.begin() + static_cast<long>(i), lines);
            std::string out;
            for (const std::string& l : all) out += l + "\n";
            return out;
        }
        if (starts.count(first)) return "";
    }
    return "";
}

// The probe for a listed statement: the text to compile and the place of the listed statement
// among the probe's statements. Block statements get the block words they need around them.
struct probe {
    std::string lines;
    size_t index = 0;
};

probe probe_for(const listed& l) {
    const std::string& k = l.keyword;
    if (k == "if") return {l.text + "\nend-if", 0};
    if (k == "while") return {l.text + "\nend-while", 0};
    if (k == "switch") return {l.text + "\nend-switch", 0};
    if (k == "extract") return {l.text + "\nend-extract", 0};
    if (k == "else_if" || k == "else") return {"if 1 = 1\n" + l.text + "\nend-if", 1};
    if (k == "end_if") return {"if 1 = 1\n" + l.text, 1};
    if (k == "end_while") return {"while 1 = 0\n" + l.text, 1};
    if (k == "end_switch") return {"switch on 0\n" + l.text, 1};
    if (k == "end_extract") return {"", 0};
    if (k == "case") {
        bool text = l.text.find('\'') != std::string::npos;
        return {std::string("switch on ") + (text ? "' '" : "0") + "\n" + l.text + "\nend-switch", 1};
    }
    return {l.text, 0};
}

// One listed statement on its way back: its probe, and why it did not come back the same.
struct attempt {
    const listed* l;
    probe pr;
    std::string why;
    bool done;  // it came back the same
};

// Statement kinds whose listing cannot be compiled back, and why.
const std::map<std::string, std::string>& not_round_tripped() {
    static const std::map<std::string, std::string> m = {
        {"for",
         "a FOR's start, bound and step are compiled into the statements after its marker (the first SET "
         "and the WHILE, each listed and compared on its own): its own listing is its keyword alone"},
    };
    return m;
}

}  // namespace

TEST(listing, every_statement_kind_lists_to_text_that_compiles_to_the_same_chains) {
    std::vector<source_file> sources = listing_sources();
    ASSERT_GE(sources.size(), 20u);
    engine_root root;
    std::map<std::string, int> kinds_ok, excused;
    int compiled = 0, statements = 0;
    std::set<std::string> seen;
    for (size_t f = 0; f < sources.size(); ++f) {
        std::string name = "rt" + std::to_string(f);
        std::ofstream(root.dir() + "/" + name + ".spl") << sources[f].text;
        if (compile_debug(root, name + ".spl") != 0) continue;  // a fixture of compile errors
        std::vector<listed> all;
        std::map<std::string, size_t> markers_in;
        {
            loaded_table t(root.dir() + "/" + name + ".op6");
            if (!t.ok) continue;
            all = list_all();
            for (uint32_t p = be24(0, OPH_PROCS); p; p = be24(p, PROC_NEXT))
                markers_in[name_at(p, PROC_NAME)] = markers_of(p).size();
        }
        ++compiled;
        std::vector<attempt> todo;
        for (const listed& l : all) {
            if (not_round_tripped().count(l.keyword)) continue;
            // A statement listed and compiled alike elsewhere comes back alike: it is tried once.
            if (!seen.insert(l.text + "\n" + l.sig).second) continue;
            probe pr = probe_for(l);
            if (pr.lines.empty()) continue;
            if (insert_into_block(sources[f].text, l.proc, pr.lines).empty()) continue;  // no block of its own
            todo.push_back({&l, pr, "", false});
        }
        statements += static_cast<int>(todo.size());
        std::string probe_name = name + "p";
        // First every statement that should come back, at once: the probes of a procedure one after
        // the other at its end, one statement a line.
        {
            std::string text = sources[f].text;
            for (attempt& a : todo)
                if (a.l->excuse.empty() && !text.empty()) text = insert_into_block(text, a.l->proc, a.pr.lines);
            std::ofstream(root.dir() + "/" + probe_name + ".spl", std::ios::trunc) << text;
            if (!text.empty() && compile_debug(root, probe_name + ".spl") == 0) {
                loaded_table t(root.dir() + "/" + probe_name + ".op6");
                std::map<std::string, size_t> next_marker = markers_in;
                for (attempt& a : todo) {
                    if (!a.l->excuse.empty() || !t.ok) continue;
                    std::vector<uint32_t> ms = markers_of(proc_named(a.l->proc));
                    size_t& first = next_marker[a.l->proc];
                    size_t at_marker = first + a.pr.index;
                    first += static_cast<size_t>(std::count(a.pr.lines.begin(), a.pr.lines.end(), '\n')) + 1;
                    a.done = at_marker < ms.size() && statement_sig(ms[at_marker]) == a.l->sig;
                }
            }
        }
        // Then each of the others on its own.
        for (attempt& a : todo) {
            if (a.done) continue;
            const listed& l = *a.l;
            std::ofstream(root.dir() + "/" + probe_name + ".spl", std::ios::trunc)
                << insert_into_block(sources[f].text, l.proc, a.pr.lines);
            if (compile_debug(root, probe_name + ".spl") != 0) {
                a.why = "does not compile: " + read_file(root.dir() + "/" + probe_name + ".err");
            } else {
                loaded_table t(root.dir() + "/" + probe_name + ".op6");
                std::vector<uint32_t> ms = markers_of(proc_named(l.proc));
                size_t at_marker = markers_in[l.proc] + a.pr.index;
                std::string got;
                if (!t.ok || at_marker >= ms.size()) a.why = "probe statement not found";
                else got = statement_sig(ms[at_marker]);
                if (a.why.empty() && got != l.sig) a.why = "chains differ:\n  original " + l.sig + "\n  listed   " + got;
            }
        }
        for (const attempt& a : todo) {
            const listed& l = *a.l;
            if (a.why.empty()) {
                ++kinds_ok[l.keyword];
            } else if (!l.excuse.empty()) {
                ++excused[l.keyword + ": " + l.excuse];
            } else {
                ADD_FAILURE() << sources[f].name << ": " << l.proc << ": " << l.text << "\n" << a.why;
            }
        }
    }
    EXPECT_GE(compiled, 20);
    // Every kind of statement whose main operands the listing shows comes back somewhere.
    for (const char* k : {"set", "if", "else_if", "else", "while", "switch", "case", "print", "message",
                          "do", "open", "close", "get", "insert", "update", "delete", "extract", "serial",
                          "initialise", "command"})
        EXPECT_GT(kinds_ok[k], 0) << k;
    std::string summary;
    for (const auto& [k, n] : kinds_ok) summary += " " + k + ":" + std::to_string(n);
    printf("round trip: %d programs, %d statements; the same:%s\n", compiled, statements, summary.c_str());
    for (const auto& [k, n] : excused) printf("  not the same (%d): %s\n", n, k.c_str());
}
