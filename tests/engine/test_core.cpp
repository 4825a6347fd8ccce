// The dispatcher, the temporary arena, the table checks under damaged tables, and the
// data-area lock check, in-process with the test hooks (tidy_up throws).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <algorithm>
#include <filesystem>
#include <random>

#include "engine/builtins.h"
#include "engine/errors.h"
#include "format/bigendian.h"
#include "engine/loader.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/paths.h"
#include "foundation/user.h"
#include "screen/collate.h"
#include "screen/state.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/stack_push.h"
#include "tests/engine/load_check.h"
#include "tests/engine/table_image.h"

namespace {

// Codes without a body: never a made-up result.
TEST(builtins, CodesWithoutABodyEndTheProgram) {
    for (int code : {0, 8, 11, 52, 118, 203}) {
        expr_stack.top = -1;
        try {
            bi_dispatch(code, 0);
            ADD_FAILURE() << code;
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_EQ(e.message, "Function unknown - code = " + std::to_string(code));
        }
    }
}

TEST(builtins, EveryCodeTheEngineDispatchesIsInTheTableOfCodes) {
    int bodies = 0;
    for (int code = -1; code <= BI_LAST + 1; ++code) {
        if (!bi_has_body(code)) continue;
        ++bodies;
        EXPECT_NE(bi_code(code), nullptr) << code;
    }
    // The codes the compiler resolves itself are codes of the table too.
    for (int code : {8, 11, 12, 14, 52, 55, 70, 88}) {
        EXPECT_NE(bi_code(code), nullptr) << code;
        EXPECT_FALSE(bi_has_body(code)) << code;
    }
    EXPECT_EQ(bodies, 192);
}

// Every code with a run-time body is served: by exactly one family, or as automation by the
// dispatcher itself. No code is left to the "Function unknown" ending.
TEST(builtins, EveryCodeWithABodyHasItsRoutine) {
    for (int code = 0; code <= BI_LAST; ++code) {
        if (!bi_has_body(code)) continue;
        if (code >= BI_OLE_FIRST && code <= BI_OLE_LAST) {
            EXPECT_EQ(bi_family(code), nullptr) << code;
            continue;
        }
        EXPECT_NE(bi_family(code), nullptr) << code;
    }
}

TEST(builtins, AutomationCodesTakeTheirArgumentsAndGiveANeutralResult) {
    struct {
        int code, argc;
        char type;
    } cases[] = {{167, 3, 'N'}, {168, 3, 'A'}, {165, 3, 'D'}, {164, 0, 'N'}, {175, 6, 'N'}};
    for (const auto& c : cases) {
        expr_stack.top = -1;
        push_number(42);  // a value below the call stays
        for (int i = 0; i < c.argc; ++i) push_number(i + 1);
        bi_dispatch(c.code, c.argc);
        ASSERT_EQ(expr_stack.top, 1) << c.code;
        EXPECT_EQ(expr_stack.type[1], c.type) << c.code;
        if (c.type == 'A') {
            EXPECT_EQ(expr_stack.size[1], 0);
        } else {
            EXPECT_EQ(expr_stack.value[1].number, 0.0);
        }
        EXPECT_EQ(expr_stack.value[0].number, 42.0);
    }
    expr_stack.top = -1;
}

// Numbers as text: rounded to the decimals they were stored with (8 when not known), without
// trailing zeros or point, and no sign on a value that rounds to zero.
TEST(operands, NumbersAsTextAreRoundedToTheirDecimals) {
    struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, -1, "0"},           {-1.5, -1, "-1.5"},       {100, -1, "100"},
        {148148147.99, 2, "148148147.99"}, {99999999.99, 2, "99999999.99"}, {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},   {-0.004, 2, "0"},         {2.5, 0, "3"},
        {1.0 / 3, -1, "0.33333333"}, {1.0 / 3, 12, "0.33333333"}, {1e20, 2, "100000000000000000000"},
    };
    for (const auto& c : cases) {
        expr_stack.top = -1;
        push_number(c.value);
        char text[64];
        stack_to_text(text, sizeof text, c.decimals);
        EXPECT_STREQ(text, c.text) << c.value << " " << c.decimals;
        EXPECT_EQ(expr_stack.top, -1);
    }
}

TEST(arena, ARequestThatDoesNotFitTakesANewBlockAndKeepsEarlierTexts) {
    tmp_reset();
    char* first = tmp_alloc(7990);
    std::memset(first, 'a', 7990);
    char* exact = tmp_alloc(10);  // exactly the rest of the block
    EXPECT_EQ(exact, first + 7990);
    char* next = tmp_alloc(20);
    std::memset(next, 'b', 20);
    EXPECT_TRUE(next < first || next >= first + 8000);
    for (int i = 0; i < 7990; ++i) ASSERT_EQ(first[i], 'a');
    char* big = tmp_alloc(20000);  // larger than a block
    std::memset(big, 'c', 20000);
    tmp_reset();
    EXPECT_EQ(tmp_alloc(1), first);
    tmp_reset();
}

// Every sample and test program that compiles, as compiled (the program that never ends is
// left out: each run would last until its deadline).
std::vector<std::string> seed_tables(engine_root& root) {
    std::vector<std::string> sources;
    for (const char* dir : {TVX_EXAMPLES, TVX_TEST_DATA "/programs"})
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".spl" && e.path().stem() != "forever") sources.push_back(e.path().string());
    std::sort(sources.begin(), sources.end());
    return compiled_tables(root, sources);
}

// One damage: a cut, a header word, bytes anywhere, or an offset re-pointed within the table.
void damage(std::string& t, std::mt19937& rng) {
    switch (rng() % 5) {
        case 0: t.resize(rng() % t.size()); break;
        case 1:
            for (int k = 0; k < 4; ++k) t[rng() % 95] = static_cast<char>(rng());
            break;
        case 2: {
            uint32_t at = rng() % (t.size() - 3), to = rng() % t.size();
            put_be24(&t[at], to);
            break;
        }
        default:
            for (int k = 0, m = 1 + rng() % 8; k < m; ++k) t[rng() % t.size()] = static_cast<char>(rng());
    }
}

// Damaged copies of compiled tables are refused with a message or, when they pass the checks,
// run to an end of their own (or until a deadline) without reading or writing outside an area.
// TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED make longer runs; the seeds below are kept.
TEST(loader, DamagedTablesAreRefusedOrRunWithoutACrash) {
    engine_root root;
    std::vector<std::string> tables = seed_tables(root);
    ASSERT_GE(tables.size(), 10u);
    const char* n = std::getenv("TVX_FUZZ_ITERATIONS");
    const char* s = std::getenv("TVX_FUZZ_SEED");
    int iterations = n ? std::atoi(n) : 240;
    // 123 found a value chain that ran itself (refused since).
    std::vector<unsigned> seeds = {17, 4242, 90210, 123};
    if (s) seeds = {static_cast<unsigned>(std::atoi(s))};
#if defined(__SANITIZE_ADDRESS__)
    const int seconds = 10;
#else
    const int seconds = 3;
#endif
    std::string path = root.dir() + "/fuzz.op6";
    set_level(first_level);
    std::snprintf(first_level->cwd, sizeof first_level->cwd, "%s", root.dir().c_str());
    batch_mode = 1;
    int loaded = 0, ran = 0, cut_off = 0;
    for (unsigned seed : seeds) {
        std::mt19937 rng(seed);
        for (int i = 0; i < iterations / static_cast<int>(seeds.size()); ++i) {
            std::string t = tables[rng() % tables.size()];
            damage(t, rng);
            if (!passes_load_check(path, t)) continue;
            ++loaded;
            std::string before = root.error_log();
            engine_root::bounded_result r = root.run_bounded("fuzz", {"7", "3", "2", "5", "1"}, seconds);
            ++ran;
            if (!r.finished) ++cut_off;
            std::string sign = crash_sign(r, root.error_log().substr(before.size()));
            if (!sign.empty()) {
                // Kept beside the test run for a closer look.
                std::string kept = "fuzz_crash_" + std::to_string(seed) + "_" + std::to_string(i) + ".op6";
                std::ofstream(kept, std::ios::binary) << t;
                ADD_FAILURE() << "seed " << seed << " iteration " << i << ": " << sign << " (table kept as " << kept
                              << ")\n" << r.output;
            }
        }
    }
    batch_mode = 0;
    RecordProperty("passed_checks", loaded);
    RecordProperty("ran", ran);
    RecordProperty("cut_off", cut_off);
}

// The load check on a table held in memory: whether it accepts it, with its reason when not.
::testing::AssertionResult accepted(const table_image& t) {
    const char* why = nullptr;
    if (check_op_table(t.data(), t.op_length(), t.data_length(), &why) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (why ? why : "");
}

// Compiles the source as NAME.spl in the root and reads the table it wrote.
table_image compiled_text(engine_root& root, const std::string& name, const std::string& source) {
    EXPECT_EQ(root.compile_text(name, source), 0) << name;
    return table_image(root.dir() + "/" + name + ".op6");
}

// The first operation of the procedure's DETAIL chain with the opcode, which must be there.
uint32_t op_in(const table_image& t, const char* proc, int opcode) {
    uint32_t op = t.detail_op(proc, opcode);
    EXPECT_NE(op, 0u) << proc << " " << opcode;
    return op;
}

// A damage done to a sound table, and what it is.
struct damage_case {
    const char* what;
    std::function<void(table_image&)> patch;
};

// A copy of the sound table damaged by patch is refused by the load check.
void expect_refused(const table_image& sound, const std::function<void(table_image&)>& patch, const char* what) {
    table_image t = sound;
    patch(t);
    const char* why = nullptr;
    EXPECT_EQ(check_op_table(t.data(), t.op_length(), t.data_length(), &why), -1) << what;
}

// Tables damaged where the engine would write outside an area are refused by the load check.
TEST(loader, ReferencesOutsideTheirAreasAreRefused) {
    engine_root root;
    auto compiled = [&](const std::string& path) {
        std::string name = root.copy_program(path);
        EXPECT_EQ(root.compile(name), 0) << path;
        return table_image(root.dir() + "/" + name.substr(0, name.size() - 4) + ".op6");
    };
    const std::string programs = std::string(TVX_TEST_DATA) + "/programs/";
    table_image ledger = compiled(programs + "ledger.spl"), placeholder = compiled(programs + "placeholder.spl"),
                selects = compiled(programs + "select_breaks.spl"),
                menu = compiled(std::string(TVX_EXAMPLES) + "/menu.spl");
    auto option_of = [](table_image& t) { return t.be24(t.detail_op("main_menu", OP_OPTION) + OPR_A); };
    auto assign_of = [](table_image& t, const char* proc) { return t.detail_op(proc, OP_ASSIGN); };
    struct {
        const char* what;
        table_image* base;
        std::function<void(table_image&)> patch;
    } cases[] = {
        // The parameter of a small frame re-pointed at a program field 30 KB long.
        {"parameter node on a program field", &ledger,
         [](table_image& t) {
             t.put24(t.be24(t.proc("archive") + PROC_PARAMS) + PARAM_FIELD, t.be24(OPH_FIELDS));
         }},
        // A statement of main storing into a local field of the procedure with the large frame.
        {"local field of another frame", &ledger,
         [&](table_image& t) {
             t.put24(assign_of(t, "main") + OPR_B, t.local_field(t.proc("archive"), "pad"));
         }},
        // A result of DO stored into that field from main.
        {"result into a local field of another frame", &ledger,
         [](table_image& t) {
             uint32_t result = t.be24(t.detail_op("main", OP_DO_PARAMS) + OPR_E);
             t.put24(result + RESN_FIELD, t.local_field(t.proc("archive"), "pad"));
         }},
        // A local field moved beyond its frame.
        {"local field beyond the local storage", &placeholder,
         [](table_image& t) { t.put24(t.local_field(t.proc("main"), "closing") + FD_STORAGE, 40000); }},
        // An object operand on the last byte of the table, and on a record that is no object of
        // the table (which has none).
        {"object operand at the end of the table", &placeholder,
         [&](table_image& t) { t.put24(assign_of(t, "main") + OPR_D, t.op_length() - 1); }},
        {"object operand on another record", &placeholder,
         [&](table_image& t) { t.put24(assign_of(t, "main") + OPR_D, t.proc("main")); }},
        // OPEN without an open record.
        {"open without its record", &placeholder,
         [&](table_image& t) {
             uint32_t op = assign_of(t, "main");
             t.byte(op + OPR_OPCODE) = OP_OPEN;
             for (int i = OPR_A; i < OPR_D + 3; ++i) t.byte(op + i) = 0;
         }},
        // A statement whose value chain is the statement itself: it would run itself until the
        // machine stack is gone.
        {"chain that runs itself", &placeholder,
         [&](table_image& t) {
             uint32_t op = assign_of(t, "main");
             t.put24(op + OPR_A, op);
         }},
        // The statements of a SELECT block run from its sections and its query: each linked
        // past the end of the table.
        {"SELECT detail statement linked outside the table", &selects,
         [](table_image& t) { t.put24(t.be24(t.detail_op("main", OP_SELECT) + OPR_B) + OPR_NEXT, t.op_length() + 8); }},
        {"SELECT AFTER section outside the table", &selects,
         [](table_image& t) {
             uint32_t after = t.be24(t.detail_op("main", OP_SELECT) + OPR_D);
             t.put24(t.be24(after + SC_CHAIN) + OPR_NEXT, t.op_length() + 8);
         }},
        {"SELECT BEFORE section outside the table", &selects,
         [](table_image& t) { t.put24(t.detail_op("main", OP_SELECT) + OPR_C, t.op_length() - 2); }},
        {"SELECT query field outside the table", &selects,
         [](table_image& t) {
             uint32_t query = t.be24(t.detail_op("main", OP_SELECT) + OPR_A);
             t.put24(t.be24(query + SD_FIELDS) + SF_NEXT, t.op_length() - 4);
         }},
        // The fields the query reads of its object (a partial read): the list linked past the
        // end of the table, and a node naming no field descriptor.
        {"SELECT object's field list outside the table", &selects,
         [](table_image& t) {
             uint32_t list = t.be24(t.be24(t.be24(t.detail_op("main", OP_SELECT) + OPR_A) + SD_FROM) + FROM_FIELD_LIST);
             ASSERT_NE(list, 0u);
             t.put24(list + FLN_NEXT, t.op_length() - 4);
         }},
        {"SELECT object's field list naming no field", &selects,
         [](table_image& t) {
             uint32_t list = t.be24(t.be24(t.be24(t.detail_op("main", OP_SELECT) + OPR_A) + SD_FROM) + FROM_FIELD_LIST);
             ASSERT_NE(list, 0u);
             t.put24(list + FLN_FIELD, t.op_length() - 2);
         }},
        // A procedure's PRIMARY object (a screen's modes read its file type) on the table's last
        // byte, and on a record that is no object.
        {"primary object at the end of the table", &placeholder,
         [](table_image& t) { t.put24(t.proc("main") + PROC_PRIMARY, t.op_length() - 1); }},
        {"primary object on another record", &placeholder,
         [](table_image& t) { t.put24(t.proc("main") + PROC_PRIMARY, t.proc("main")); }},
        // A field whose elements are shorter than its values.
        {"element shorter than the value", &placeholder,
         [](table_image& t) { t.put16(t.local_field(t.proc("main"), "closing") + FD_ELEMENT, 1); }},
        // A menu option whose record ends past the table, and whose text, condition and help
        // chains lead outside it: the menu runs them to paint and choose its options.
        {"option record at the end of the table", &menu,
         [](table_image& t) { t.put24(t.detail_op("main_menu", OP_OPTION) + OPR_A, t.op_length() - 4); }},
        {"option text outside the table", &menu,
         [&](table_image& t) { t.put24(option_of(t) + OPT_TEXT, t.op_length() + 8); }},
        {"option condition outside the table", &menu,
         [&](table_image& t) { t.put24(option_of(t) + OPT_WHEN, t.op_length() + 8); }},
        {"option help outside the table", &menu,
         [&](table_image& t) { t.put24(option_of(t) + OPT_HELP, t.op_length() + 8); }},
        // The option's text chain turned into a BOX whose record reaches past the table.
        {"box record at the end of the table", &menu,
         [&](table_image& t) {
             uint32_t op = t.be24(option_of(t) + OPT_TEXT);
             t.byte(op + OPR_OPCODE) = OP_BOX;
             t.put24(op + OPR_A, t.op_length() - 4);
         }},
    };
    for (table_image* t : {&ledger, &placeholder, &selects, &menu}) EXPECT_TRUE(accepted(*t));
    for (const auto& c : cases) expect_refused(*c.base, c.patch, c.what);
}

// Every report statement names a report of the table's own chain, whose name and page
// procedures lie in the table: a statement re-pointed at another record, whose bytes would be
// read as a report's name and procedures, is refused by the load check.
TEST(loader, ReportOperandsAreReportsOfTheTable) {
    engine_root root;
    const char* const source =
        "procedure main\n"
        "  report 'Damaged' name is sales header is top full-xml\n"
        "  print 'one' on sales\n"
        "  skip 1 line on sales\n"
        "  need 2 lines on sales\n"
        "  report section 'detail' on sales\n"
        "  report section finish on sales\n"
        "  page on sales\n"
        "  report finish on sales\n"
        "end-procedure\n"
        "\n"
        "procedure top\n"
        "  print 'heading' on sales\n"
        "end-procedure\n";
    const table_image sound = compiled_text(root, "damaged_report", source);
    ASSERT_TRUE(accepted(sound));
    uint32_t report = sound.be24(OPH_REPORTS);
    ASSERT_NE(report, 0u);
    ASSERT_NE(sound.be24(report + REP_NAME), 0u);
    auto slot_of = [](table_image& t, int opcode, int slot) { return op_in(t, "main", opcode) + slot; };
    const damage_case cases[] = {
        // Each statement's report re-pointed at the entry of a procedure.
        {"REPORT", [&](table_image& t) { t.put24(slot_of(t, OP_REPORT, OPR_A), t.proc("top")); }},
        {"PRINT", [&](table_image& t) { t.put24(slot_of(t, OP_PRINT_LAYOUT, OPR_B), t.proc("top")); }},
        {"SKIP", [&](table_image& t) { t.put24(slot_of(t, OP_SKIP, OPR_B), t.proc("top")); }},
        {"NEED", [&](table_image& t) { t.put24(slot_of(t, OP_NEED, OPR_B), t.proc("top")); }},
        {"REPORT SECTION", [&](table_image& t) { t.put24(slot_of(t, OP_REPORT_SECTION, OPR_B), t.proc("top")); }},
        {"PAGE", [&](table_image& t) { t.put24(slot_of(t, OP_PAGE, OPR_A), t.proc("top")); }},
        {"REPORT FINISHED", [&](table_image& t) { t.put24(slot_of(t, OP_FINISH_REPORT, OPR_A), t.proc("top")); }},
        // The report's own name and header procedure outside the table.
        {"name outside the table", [&](table_image& t) { t.put24(report + REP_NAME, t.op_length() + 16); }},
        {"header procedure outside the table",
         [&](table_image& t) { t.put24(report + REP_HEADER, t.op_length() - 2); }},
    };
    for (const auto& c : cases) expect_refused(sound, c.patch, c.what);
}

// A table damaged so that a procedure's parameter would be stored past the frame that holds it
// is refused by the loader itself, with its message, before any of it is decoded or run.
TEST(loader, ParameterReachingPastItsFrameIsRefusedWhenRun) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/ledger.spl"), 0);
    std::string path = root.dir() + "/ledger.op6";
    run_result sound = root.run("ledger", {});
    ASSERT_EQ(sound.output.find("Not the correct operation table format"), std::string::npos) << sound.output;
    table_image t(path);
    t.put24(t.be24(t.proc("archive") + PROC_PARAMS) + PARAM_FIELD, t.be24(OPH_FIELDS));
    t.save(path);
    run_result r = root.run("ledger", {});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Not the correct operation table format - '"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
}

// When the table cannot be mapped it is read into private memory, and the level owns that copy
// (it is freed with the table). The mapping fails here for want of a file descriptor: the
// loader's own open takes the last one the limit allows.
TEST(loader, TableThatCannotBeMappedIsReadAndFreed) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/divide.spl"), 0);
    std::string path = root.dir() + "/divide.op6";
    set_level(first_level);
    batch_mode = 1;
    table_sharing_mode = 'M';
    int lowest_free = dup(0);
    close(lowest_free);
    struct rlimit saved = {}, limit = {};
    getrlimit(RLIMIT_NOFILE, &saved);
    limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    int r = -1;
    try {
        r = load_program(path.c_str(), 1, 0);
    } catch (const tidy_up_exit&) {
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(r, 0);
    EXPECT_NE(first_level->ops, nullptr);
    EXPECT_EQ(first_level->table_map, nullptr);
    unload_table(first_level);
    EXPECT_EQ(first_level->ops, nullptr);
    batch_mode = 0;
}

// A text SWITCH compares in collating order only when it asks for it: with a collation in
// force (the switch word set), the plain SWITCH leaves it unused and the COLLATE one uses it.
TEST(interpreter, TextSwitchCollatesOnlyWhenAsked) {
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/switch_order.spl"), 0);
    std::string path = root.dir() + "/switch_order.op6";
    table_image image(path);
    set_level(first_level);
    batch_mode = 1;
    ASSERT_EQ(load_program(path.c_str(), 1, 0), 0);
    int16_t saved = collate_switch;
    struct {
        const char* proc;
        int16_t after;  // the switch word afterwards: 0 once a collating comparison ran
    } cases[] = {{"by_bytes", 1}, {"by_collation", 0}};
    for (const auto& c : cases) {
        collate_switch = 1;
        try {
            run_procedure(image.proc(c.proc), 0, 0, 0, 0, 0, nullptr);
        } catch (const tidy_up_exit& e) {
            ADD_FAILURE() << c.proc << ": " << e.message;
        }
        EXPECT_EQ(collate_switch, c.after) << c.proc;
    }
    collate_switch = saved;
    unload_table(first_level);
    batch_mode = 0;
}

TEST(loader, SearchPathOrderAndAbsoluteNames) {
    temp_dir dir;
    dir.write("a/prog.op6", "x");
    dir.write("b/prog.op6", "x");
    dir.write("b/only_b.op6", "x");
    std::string a = dir.str() + "/a", b = dir.str() + "/b/";
    scoped_env path("TVXPATH", (a + ";" + b).c_str());
    char out[260];
    struct {
        const char* name;
        int start, index;
        std::string found;
    } cases[] = {
        {"prog.op6", 0, 0, a + "/prog.op6"},
        {"prog.op6", 1, 1, b + "prog.op6"},
        {"only_b.op6", 0, 1, b + "only_b.op6"},
        {"none.op6", 0, -1, ""},
    };
    for (const auto& c : cases) {
        out[0] = 0;
        EXPECT_EQ(find_on_path(out, c.name, c.start), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(std::string(out), c.found) << c.name;
        }
    }
    // An absolute name is never searched: its index is the first element that is its prefix.
    std::string missing = b + "missing.op6";
    EXPECT_EQ(find_on_path(out, missing.c_str(), 0), 1);
    EXPECT_EQ(std::string(out), missing);
    EXPECT_EQ(find_on_path(out, "/elsewhere/x.op6", 0), 0);
}

// A level-9 user is a developer and gets strict number formatting; -s lowers the level first.
TEST(start, UserOptionsAndWhatTheLevelGives) {
    int saved_level = security_level;
    char saved_group = group_letter;
    struct {
        int level;
        char group;
        int lower;
        int level_after;
        char group_after;
        bool strict;
    } cases[] = {
        {9, 0, -1, 9, 'A', true}, {9, 'Z', -1, 9, 'Z', true}, {9, 'Z', 3, 3, 'Z', false},
        {9, 0, 12, 9, 'A', true}, {5, 'Z', -1, 5, 'A', false}, {5, 0, 2, 2, 'A', false},
    };
    for (const auto& c : cases) {
        security_level = c.level;
        group_letter = 'A';
        strict_numbers = !c.strict;
        apply_user_options(c.group, c.lower);
        EXPECT_EQ(security_level, c.level_after) << c.level << " " << c.lower;
        EXPECT_EQ(group_letter, c.group_after) << c.level;
        EXPECT_EQ(strict_numbers, c.strict) << c.level << " " << c.lower;
        EXPECT_EQ(developer_flag, c.strict ? 1 : 0);
    }
    security_level = saved_level;
    group_letter = saved_group;
    strict_numbers = false;
    developer_flag = 0;
}

TEST(start, LockedDataAreaIsRefusedEveryTime) {
    batch_mode = 1;
    struct {
        int16_t state;
        int result;
    } steps[] = {{2, 0}, {2, 0}, {3, 0 - 1}, {3, -1}, {1, -1}, {1, -1}, {0, 0}, {0, 0}};
    for (const auto& s : steps) {
        srv_dir_value = s.state;
        EXPECT_EQ(data_area_check(), s.result) << s.state;
    }
    srv_dir_value = 0;
    batch_mode = 0;
}

}  // namespace

// The records the screen run time follows are walked by the load check as the batch records
// are: an ACCEPT descriptor (its field, chains, value and key lists, look-up and help screen),
// CHECK-BOX and RADIO-BUTTON records, CONFIRM, the modes a DO names, and a field's drill
// text. Each re-pointed outside the table, or at a record of another kind, is refused.
TEST(loader, ScreenRecordsOutsideTheirAreasAreRefused) {
    engine_root root;
    const char* const source =
        "object parts type memory\n"
        "  record part-no pic 9(3) end-record\n"
        "  key is part-no unique\n"
        "field qty pic 9(3) drill-back \"QTY %qty%\"\n"
        "field pay pic x(6)\n"
        "field paid pic x\n"
        "procedure main\n"
        "  open parts create\n"
        "  do entry-screen initial-mode entry\n"
        "end-procedure\n"
        "screen entry-screen\n"
        "primary parts\n"
        "form-entry\n"
        "detail\n"
        "  accept qty @ 2, 10 title 'Qty' help 'How many' allow 1 to 50 default 1\n"
        "    validations\n"
        "      if qty > 10\n"
        "        re-enter\n"
        "      end-if\n"
        "    end-validations\n"
        "  radio-button pay @ 4, 5 'cash' title 'Cash' 'credit' title 'Credit'\n"
        "  check-box paid @ 6, 5 title 'Paid'\n"
        "confirm\n"
        "end-confirm\n"
        "end-screen\n";
    const table_image sound = compiled_text(root, "damaged_screen", source);
    ASSERT_TRUE(accepted(sound));
    auto op_of = [](const table_image& t, int opcode) { return op_in(t, "entry-screen", opcode); };
    auto accept_of = [&](const table_image& t) { return t.be24(op_of(t, OP_ACCEPT) + OPR_A); };
    const uint32_t end = sound.op_length();
    const damage_case cases[] = {
        // The field an ACCEPT enters: a procedure entry read as a field (its name unterminated
        // where the help line shows it), and a descriptor past the end.
        {"ACCEPT field on a procedure entry", [&](table_image& t) { t.put24(accept_of(t) + ACD_FIELD, t.proc("main")); }},
        {"ACCEPT field at the end", [&](table_image& t) { t.put24(accept_of(t) + ACD_FIELD, end - 4); }},
        {"ACCEPT descriptor at the end", [&](table_image& t) { t.put24(op_of(t, OP_ACCEPT) + OPR_A, end - 8); }},
        {"ACCEPT descriptor too short", [&](table_image& t) { t.put16(op_of(t, OP_ACCEPT) + OPR_W, 4); }},
        {"ACCEPT title outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_TITLE, end + 8); }},
        {"ACCEPT help outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_HELP, end + 8); }},
        {"ACCEPT validations outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_VALIDATIONS, end + 8); }},
        {"ACCEPT default outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_DEFAULT, end + 8); }},
        {"ACCEPT allow list outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_ALLOW, end - 2); }},
        {"ACCEPT allow value outside",
         [&](table_image& t) { t.put24(t.be24(accept_of(t) + ACD_ALLOW) + AVN_UPPER, end + 8); }},
        {"ACCEPT key list outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_KEYS, end - 2); }},
        {"ACCEPT look-up outside", [&](table_image& t) { t.put24(accept_of(t) + ACD_LOOKUP, end - 2); }},
        {"ACCEPT help screen on a field", [&](table_image& t) { t.put24(accept_of(t) + ACD_HELP_SCREEN, end - 8); }},
        {"ACCEPT previous field on a non-field",
         [&](table_image& t) { t.put24(accept_of(t) + ACD_PREV, t.be24(accept_of(t) + ACD_VALIDATIONS)); }},
        // A title slot cut by the descriptor's length is read as the bytes left, then zeros.
        {"ACCEPT title cut by the length",
         [&](table_image& t) {
             t.put24(accept_of(t) + ACD_TITLE, 0x190000);
             t.put16(op_of(t, OP_ACCEPT) + OPR_W, ACD_TITLE + 2);
         }},
        {"CHECK-BOX record at the end", [&](table_image& t) { t.put24(op_of(t, OP_CHECK_BOX) + OPR_A, end - 8); }},
        {"CHECK-BOX title outside",
         [&](table_image& t) { t.put24(t.be24(op_of(t, OP_CHECK_BOX) + OPR_A) + CHK_TITLE, end + 8); }},
        {"CHECK-BOX field on a procedure entry",
         [&](table_image& t) { t.put24(t.be24(op_of(t, OP_CHECK_BOX) + OPR_A) + CHK_FIELD, t.proc("main")); }},
        {"CHECK-BOX block end outside", [&](table_image& t) { t.put24(op_of(t, OP_CHECK_BOX) + OPR_B, end + 8); }},
        {"RADIO-BUTTON value outside", [&](table_image& t) { t.put24(op_of(t, OP_RADIO_BUTTON) + OPR_A, end - 4); }},
        {"RADIO-BUTTON group outside", [&](table_image& t) { t.put24(op_of(t, OP_RADIO_BUTTON) + OPR_C, end - 4); }},
        {"RADIO-BUTTON first button on an ACCEPT",
         [&](table_image& t) { t.put24(t.be24(op_of(t, OP_RADIO_BUTTON) + OPR_C) + RAD_FIRST, op_of(t, OP_ACCEPT)); }},
        {"RADIO-BUTTON block end outside", [&](table_image& t) { t.put24(op_of(t, OP_RADIO_BUTTON) + OPR_B, end + 8); }},
        {"CONFIRM record outside",
         [&](table_image& t) { t.put24(t.be24(t.proc("entry-screen") + PROC_CONFIRM) + OPR_A, end - 4); }},
        {"screen's CONFIRM on an ACCEPT",
         [&](table_image& t) { t.put24(t.proc("entry-screen") + PROC_CONFIRM, op_of(t, OP_ACCEPT)); }},
        // The modes a DO offers and its initial mode, read when the screen loads its mode list.
        {"DO initial mode outside", [&](table_image& t) { t.put24(t.detail_op("main", OP_DO) + OPR_C, end - 2); }},
        {"DO initial mode on no mode",
         [&](table_image& t) { t.put24(t.be24(t.detail_op("main", OP_DO) + OPR_C) + MREF_MODE, t.proc("main")); }},
        {"DO mode list outside", [&](table_image& t) { t.put24(t.detail_op("main", OP_DO) + OPR_B, end - 2); }},
        // The table of text items gone while the header still counts items (the screen's
        // titles and help are text items).
        {"text item table missing", [&](table_image& t) { t.put24(OPH_TEXT_ITEMS, 0); }},
        // The drill text of a field, read when a report prints it.
        {"drill text outside", [&](table_image& t) {
             for (uint32_t f = t.be24(OPH_FIELDS); f; f = t.be24(f + FD_NEXT))
                 if (t.be24(f + FD_DRILL_BACK)) t.put24(f + FD_DRILL_BACK, end + 8);
         }},
    };
    for (const auto& c : cases) expect_refused(sound, c.patch, c.what);
}
