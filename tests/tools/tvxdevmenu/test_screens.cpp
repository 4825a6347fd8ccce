// The development menu program on the recording back end, driven by key scripts: the browser's
// list and paging, the commands with the exact argument vector and environment of the program
// each starts, the permission gates, Jump, Select, the group marks, the Filing and Other menus,
// the work list and its file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/tools/tvxdevmenu/menu_run.h"

namespace {
using strings = std::vector<std::string>;

bool logged(const menu_result& r, const std::string& text) { return r.log.find(text) != std::string::npos; }

// The position in the log of the entry shown at a place of the list.
size_t at(const menu_result& r, int row, int col, const std::string& text) {
    return r.log.find("row=" + std::to_string(row) + " col=" + std::to_string(col) + " '" + text);
}
}  // namespace

TEST(menu_screens, ListsInSortOrderWithPaging) {
    menu_root m;
    m.put("PROG.SPL");
    m.put("zeta.spl");
    m.put("Beta.spl");
    m.put("prog.spl.bak");
    m.put("notes.txt");
    std::filesystem::create_directories(m.src() + "/sub");
    for (int k = 0; k < 60; ++k) m.put("f" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".spl");
    menu_result r = m.run_on_src("PgDn PgUp Esc");
    // Capitals first, then "[..]" and the directories, then small letters; real names kept.
    EXPECT_NE(at(r, 3, 2, "Beta"), std::string::npos) << r.log;
    EXPECT_NE(at(r, 4, 2, "PROG"), std::string::npos) << r.log;
    EXPECT_NE(at(r, 5, 2, "[..]"), std::string::npos) << r.log;
    EXPECT_NE(at(r, 6, 2, "[sub]"), std::string::npos) << r.log;
    EXPECT_NE(at(r, 7, 2, "f00"), std::string::npos) << r.log;
    EXPECT_FALSE(logged(r, "'notes")) << r.log;
    EXPECT_FALSE(logged(r, "prog.spl")) << r.log;
    // 65 entries: two pages; the second starts with entry 55 (f51), "zeta" is its last.
    size_t next = r.log.find("col=75 ' --> '");
    ASSERT_NE(next, std::string::npos) << r.log;
    size_t prev = r.log.find("col=69 ' <-- '", next);
    ASSERT_NE(prev, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("col=75 ' --> '", next + 1), r.log.find("col=75 ' --> '", prev)) << r.log;
    size_t second = at(r, 3, 2, "f51");
    ASSERT_NE(second, std::string::npos) << r.log;
    EXPECT_GT(second, prev);
    EXPECT_NE(r.log.find("zeta", second), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("row=3 col=2 'Beta", second), std::string::npos) << r.log;  // back on page one
}

TEST(menu_screens, CommandsRecordArgumentsAndEnvironment) {
    menu_root m;
    m.put("PROG.SPL");
    m.put("PROG.op6");
    m.put("x;rm -rf $HOME.spl");
    std::string keys = "\"p\" \"r\" \"x\" \"y\" \"z\" Down Down \"t\" Esc";
    menu_result r = m.run({"-s", m.src() + "/"}, keys);
    ASSERT_EQ(r.status, 0) << r.output << r.log;
    std::string src = m.src() + "/";
    EXPECT_EQ(m.argv_of("tvxscrdesign"), (strings{m.bin("tvxscrdesign"), src + "PROG.SPL"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxrptdesign"), (strings{m.bin("tvxrptdesign"), src + "PROG.SPL"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxrun", 0, true), (strings{m.bin("tvxrun"), src + "PROG.op6"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxjobs", 0), (strings{m.bin("tvxjobs"), "-q", "s", "-b", "2", src + "PROG"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxjobs", 1),
              (strings{m.bin("tvxjobs"), "-q", "c", "-b", "2", m.bin("tvxcompile"), "-lsd", src + "PROG"}));
    // The name that would be a command to a shell stays one argument.
    EXPECT_EQ(m.argv_of("tvxjobs", 2),
              (strings{m.bin("tvxjobs"), "-q", "c", "-b", "2", m.bin("tvxcompile"), "-ls", src + "x;rm -rf $HOME"}));
    EXPECT_TRUE(logged(r, "Output will be in mail")) << r.log;
    // Every child gets the menu's environment table exactly.
    temp_dir t;
    strings expected = m.menu_env("", "");
    strings seen = m.env_of("tvxscrdesign");
    // The key script settings name the run's own files.
    auto same_but_keys = [](strings a, strings b) {
        auto drop = [](strings& v) {
            v.erase(std::remove_if(v.begin(), v.end(), [](const std::string& s) {
                        return s.rfind("TVXKEYSCRIPT=", 0) == 0 || s.rfind("TVXKEYLOG=", 0) == 0;
                    }), v.end());
        };
        drop(a);
        drop(b);
        return a == b;
    };
    EXPECT_TRUE(same_but_keys(seen, expected));
    EXPECT_TRUE(same_but_keys(m.env_of("tvxjobs", 1), expected));
    EXPECT_TRUE(same_but_keys(m.env_of("tvxrun"), expected));
}

TEST(menu_screens, PermissionGatesRefuse) {
    // Shell access only: no 4GL development, no SQL; security 3.
    menu_root m(1, 3);
    m.put("prog.spl");
    menu_result r = m.run_on_src("Down \"p\" \"c\" \"d\" Enter \"b\" Esc");
    EXPECT_TRUE(logged(r, "Sorry, you do not have permission to develop 4GL applications")) << r.log;
    EXPECT_TRUE(logged(r, "Invalid option, or not available for SPL files")) << r.log;
    EXPECT_TRUE(logged(r, "You must have SQL or 4GL development access")) << r.log;
    EXPECT_TRUE(logged(r, "Security must be level 8")) << r.log;
    EXPECT_TRUE(m.argv_of("tvxscrdesign").empty());
    EXPECT_TRUE(m.argv_of("tvxcompile").empty());
    EXPECT_TRUE(m.argv_of("tvxrun").empty());
    EXPECT_TRUE(m.argv_of("tvxbuilder").empty());
    // Without bits 1 and 4 the menu starts with query definitions, and Select is refused after -e.
    menu_root q(2, 3);
    q.put("prog.spl");
    q.put("sales.enq");
    menu_result e = q.run({"-e", "-s", q.src()}, "\"s\" Esc");
    ASSERT_EQ(e.status, 0) << e.output << e.log;
    EXPECT_TRUE(logged(e, "'ENQ '")) << e.log;
    EXPECT_TRUE(logged(e, "'sales")) << e.log;
    EXPECT_TRUE(logged(e, "Sorry, you may only look at enquiries")) << e.log;
}

TEST(menu_screens, ExitCodes) {
    menu_root m;
    EXPECT_EQ(m.run({"-q"}, "Esc").status, 255);
    menu_result missing = m.run({"-s", m.src() + "/none"}, "Esc");
    EXPECT_EQ(missing.status, 255);
    EXPECT_TRUE(logged(missing, "not found")) << missing.log;
    EXPECT_EQ(m.run({"-s", m.src(), "-w", m.root() + "/w.dat"}, "Esc").status, 0);
    EXPECT_EQ(std::filesystem::file_size(m.root() + "/w.dat"), 16080u);
}

TEST(menu_screens, JumpSelectAndGroupMarks) {
    menu_root m;
    m.put("one.spl");
    m.put("two.spl");
    m.put("sub/three.spl");
    m.put("sub/q.enq");
    // Mark one and two, compile: both compiled, then the marks are gone (a third compile
    // compiles only the file under the cursor).
    menu_result r = m.run_on_src("Down Down \"g\" Down \"g\" \"c\" \"c\" \"j\" \"sub\" Enter \"s\" \"e\" Enter Esc");
    EXPECT_EQ(m.argv_of("tvxcompile", 0), (strings{m.bin("tvxcompile"), "-s", m.src() + "/one"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxcompile", 1), (strings{m.bin("tvxcompile"), "-s", m.src() + "/two"}));
    EXPECT_EQ(m.argv_of("tvxcompile", 2), (strings{m.bin("tvxcompile"), "-s", m.src() + "/two"}));
    EXPECT_TRUE(m.argv_of("tvxcompile", 3).empty());
    // Jump into sub lists three; Select E lists the query definitions there.
    size_t jumped = r.log.find("row=1 col=15 '" + m.src() + "/sub ");
    ASSERT_NE(jumped, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("'three", jumped), std::string::npos) << r.log;
    size_t enq = r.log.find("'ENQ '", jumped);
    ASSERT_NE(enq, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("'q", enq), std::string::npos) << r.log;
}

// Copy, rename and delete through the Filing menu's dialogs on the files of a program.
TEST(menu_screens, FilingCopiesRenamesAndDeletes) {
    menu_root m;
    m.put("prog.spl", "source\n");
    m.put("prog.op6", "table\n");
    m.put("prog.hlp", "help\n");
    // Filing; Copy (the default prog) to new; Esc; Rename new to old; Esc; Delete prog, Y.
    // Each file copied, renamed or deleted is reported in a message box (Enter acknowledges).
    std::string keys =
        "Down \"f\" Down Enter Enter \"new\" Enter Enter Enter Esc "
        "Down Down Enter \"new\" Enter \"old\" Enter Enter Enter Esc "
        "Up Enter Enter \"y\" Enter Enter Enter Enter Esc Esc Esc";
    menu_result r = m.run_on_src(keys);
    EXPECT_FALSE(m.has("new.spl"));
    EXPECT_EQ(read_file(m.src() + "/old.spl"), "source\n") << r.log;
    EXPECT_EQ(read_file(m.src() + "/old.op6"), "table\n");
    EXPECT_FALSE(m.has("old.hlp"));  // a copy takes the source and the table only
    EXPECT_FALSE(m.has("prog.spl")) << r.log;
    EXPECT_FALSE(m.has("prog.op6"));
    EXPECT_FALSE(m.has("prog.hlp"));
}

TEST(menu_screens, CopyRefusedWhenAnyTargetExists) {
    menu_root m;
    m.put("prog.spl", "source\n");
    m.put("prog.op6", "table\n");
    m.put("new.op6", "keep me\n");
    menu_result r = m.run_on_src("Down \"f\" Down Enter Enter \"new\" Enter Esc Esc Esc Esc");
    EXPECT_TRUE(logged(r, "already exists")) << r.log;
    EXPECT_FALSE(m.has("new.spl"));
    EXPECT_EQ(read_file(m.src() + "/new.op6"), "keep me\n");
}

// The Other menu's data directory reaches the programs started afterwards as CWD.
TEST(menu_screens, OtherMenuSettingReachesChildren) {
    menu_root m;
    m.put("prog.spl");
    std::filesystem::create_directories(m.root() + "/data");
    std::string keys = "Down \"o\" Enter \"" + m.root() + "/nodir\" Enter Enter \"" + m.root() + "/data\" Enter \"p\" Esc";
    menu_result r = m.run_on_src(keys);
    EXPECT_TRUE(logged(r, "Can't change to directory")) << r.log;
    strings env = m.env_of("tvxscrdesign");
    EXPECT_NE(std::find(env.begin(), env.end(), "CWD=" + m.root() + "/data"), env.end()) << r.log;
    EXPECT_TRUE(logged(r, "'" + m.root() + "/data'")) << r.log;  // the settings panel
}

// The work file: loaded, offered in the Work window, and written back byte for byte.
TEST(menu_screens, WorkFileRoundTrips) {
    menu_root m;
    m.put("prog.spl");
    m.put("other.spl");
    std::string work = m.root() + "/w.dat";
    // A first run remembers prog (Paint) and other (Paint).
    ASSERT_EQ(m.run({"-s", m.src(), "-w", work}, "Down Down \"p\" Up \"p\" Esc").status, 0);
    std::string first = read_file(work);
    ASSERT_EQ(first.size(), 16080u);
    EXPECT_EQ(first.compare(0, 5, "other"), 0);
    // A run that only looks leaves the file byte for byte as it was.
    menu_result look = m.run({"-s", m.src(), "-w", work}, "\"w\" Esc Esc");
    ASSERT_EQ(look.status, 0) << look.output << look.log;
    EXPECT_TRUE(logged(look, "'other")) << look.log;
    EXPECT_EQ(read_file(work), first);
}

// Add asks what to generate and starts the generator on the file, or on the source directory
// from a directory entry.
TEST(menu_screens, AddStartsTheGenerator) {
    menu_root m;
    m.put("prog.spl");
    menu_result r = m.run_on_src("\"a\" Enter Down \"a\" \"q\" Enter \"m\" Enter Esc");
    EXPECT_TRUE(logged(r, "Add a Screen, Data-grid screen, Browse screen, Menu or Procedure :")) << r.log;
    EXPECT_EQ(m.argv_of("tvxbuilder", 0), (strings{m.bin("tvxbuilder"), "-s", m.src() + "/"})) << r.log;
    EXPECT_TRUE(logged(r, "Enter S, D, B, M or P only")) << r.log;
    EXPECT_EQ(m.argv_of("tvxbuilder", 1), (strings{m.bin("tvxbuilder"), "-m", m.src() + "/prog.spl"})) << r.log;
}

// Information on a file: dates and sizes, "*" before an older table, the objects declared.
TEST(menu_screens, InformationOnAFile) {
    menu_root m;
    m.put("prog.spl", "// screen notme\nscreen main\n{\n}\nmenu top; // menu hidden\nprocedure 'p q'\n");
    m.put("prog.op6", "table");
    m.make_older("prog.op6", "prog.spl");
    menu_result r = m.run_on_src("Down \"f\" Down Down Down Down Enter Enter Enter Esc Esc Esc");
    for (const char* shown : {"row=5 col=40 '*'", "row=5 col=67 '5 ", "row=8 col=3 'S'", "row=8 col=5 'main",
                              "row=9 col=5 'top", "row=10 col=3 'P'", "row=10 col=5 'p q"})
        EXPECT_TRUE(logged(r, shown)) << shown << "\n" << r.log;
    for (const char* hidden : {"notme", "'hidden"}) EXPECT_FALSE(logged(r, hidden)) << hidden << "\n" << r.log;
}

// The dialog fields: Down in a file field offers the next file, skipping directories; a yes/no
// field refuses other letters and takes its default on an empty answer.
TEST(menu_screens, DialogFields) {
    menu_root m;
    m.put("a.spl", "first\n");
    m.put("b.spl", "second\n");
    std::filesystem::create_directories(m.src() + "/sub");
    // On a: copy the next file (b) to c; then delete a, answering x (refused), then No.
    std::string keys = "Down Down \"f\" Down Enter Down Enter \"c\" Enter Enter Esc "
                       "Down Enter Up Enter \"x\" Enter \"n\" Enter Esc Esc Esc";
    menu_result r = m.run_on_src(keys);
    EXPECT_EQ(read_file(m.src() + "/c.spl"), "second\n") << r.log;
    EXPECT_TRUE(logged(r, "Enter Y or N only")) << r.log;
    EXPECT_TRUE(m.has("a.spl"));
}

// Execute on a source newer than its table asks whether to compile: No runs the old table,
// Yes compiles first; the engine runs on beside the menu.
TEST(menu_screens, ExecuteAsksWhenTheTableIsOutOfDate) {
    menu_root m;
    m.put("prog.spl");
    m.put("prog.op6");
    m.make_older("prog.op6", "prog.spl");
    menu_result r = m.run_on_src("Down \"x\" \"n\" Enter \"x\" Enter Esc");
    EXPECT_TRUE(logged(r, "*** OPERATIONS TABLE OUT OF DATE ***")) << r.log;
    EXPECT_TRUE(logged(r, "COMPILE PROGRAM (Y/N)?")) << r.log;
    EXPECT_EQ(m.argv_of("tvxrun", 0, true), (strings{m.bin("tvxrun"), m.src() + "/prog.op6"})) << r.log;
    EXPECT_EQ(m.argv_of("tvxcompile", 0), (strings{m.bin("tvxcompile"), "-s", m.src() + "/prog"})) << r.log;
    EXPECT_TRUE(m.argv_of("tvxcompile", 1).empty());
    EXPECT_EQ(m.argv_of("tvxrun", 1, true), (strings{m.bin("tvxrun"), m.src() + "/prog.op6"})) << r.log;
}

// Type shows a file a window at a time; Create a directory makes it in the source directory,
// and the list shows it.
TEST(menu_screens, TypeAFileAndCreateADirectory) {
    menu_root m;
    m.put("prog.spl", "first line\nsecond line\n");
    std::string keys = "Down \"f\" Down Down Down Down Down Down Enter Enter Enter Esc "
                       "Up Up Up Up Right Enter \"newdir\" Enter Enter Esc Esc";
    menu_result r = m.run_on_src(keys);
    EXPECT_TRUE(logged(r, "row=0 col=0 'first line")) << r.log;
    EXPECT_TRUE(logged(r, "row=1 col=0 'second line")) << r.log;
    EXPECT_TRUE(std::filesystem::is_directory(m.src() + "/newdir")) << r.log;
    EXPECT_TRUE(logged(r, "'[newdir]")) << r.log;
}

// The site's administrator gets the full command set whatever the user file grants.
TEST(menu_screens, AdministratorGetsEveryCommand) {
    menu_root m(0, 3);
    m.put("prog.spl");
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    m.extra_env.push_back(std::string("TVXADMINUSER=") + pw->pw_name);
    menu_result r = m.run_on_src("Down \"p\" Esc");
    EXPECT_TRUE(logged(r, "'SPL '")) << r.log;  // not sent to query definitions
    EXPECT_EQ(m.argv_of("tvxscrdesign"), (strings{m.bin("tvxscrdesign"), m.src() + "/prog.spl"})) << r.log;
}

// Every text comes from the menu's numbered message table: a language's message file replaces
// the browser's title and a command label by number.
TEST(menu_screens, TextsComeFromTheNumberedMessageTable) {
    menu_root m;
    m.put("PROG.SPL");
    std::filesystem::create_directories(m.root() + "/nls/fr");
    std::ofstream(m.root() + "/nls/fr/17999.txt") << "17476 \"Maintenance des applications\"\n17005 \"Editer\"\n";
    m.extra_env = {"TVXLANGUAGE=fr"};
    menu_result r = m.run_on_src("Esc");
    EXPECT_TRUE(logged(r, "'Maintenance des applications'")) << r.log;
    EXPECT_TRUE(logged(r, "'&Editer'")) << r.log;
    EXPECT_FALSE(logged(r, "'TALVEX Application Maintenance'")) << r.log;
}

// Print a file: a new spool file in the report directory holds the heading (time, path, page 1),
// an empty line and every line of the file with its number; tabs reach the next column 1 + 8k.
TEST(menu_screens, PrintAFileMakesASpoolFile) {
    menu_root m;
    m.put("prog.spl", "first line\n\tsecond\n");
    temp_dir reports;
    m.extra_env.push_back("REPORTDIR=" + reports.str());
    menu_result r = m.run_on_src("Down \"f\" Right Enter Enter Enter Esc Esc Esc");
    EXPECT_TRUE(logged(r, "'Print a file'")) << r.log;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(reports.path()))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << r.log;
    EXPECT_TRUE(logged(r, "Spool file '" + files[0].string() + "' created")) << r.log;
    // The spool file's text with its repeat counts (0x80 and a count, then the byte) written out.
    std::string raw = read_file(files[0].string()), text;
    for (size_t i = 0; i < raw.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if ((c & 0x80) && i + 1 < raw.size()) text.append(c & 0x7F, raw[++i]);
        else text += char(c);
    }
    EXPECT_NE(text.find(m.src() + "/prog.spl page 1\n\n1       first line\n2               second\n"), std::string::npos)
        << text;
}

// Edit of a source runs the editor in a host window over the whole screen: one window more is
// opened and closed than in the same run without Edit.
TEST(menu_screens, EditOpensAHostWindowForTheEditor) {
    menu_root m;
    m.put("PROG.SPL");
    auto count = [](const std::string& log, const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    menu_result plain = m.run({"-s", m.src()}, "Esc");
    menu_result edit = m.run({"-s", m.src()}, "\"e\" Esc");
    ASSERT_EQ(edit.status, 0) << edit.output << edit.log;
    EXPECT_EQ(m.argv_of("tvxtext", 0, true), (strings{m.bin("tvxtext"), m.src() + "/PROG.SPL"})) << edit.log;
    EXPECT_EQ(count(edit.log, "win_show ''"), count(plain.log, "win_show ''") + 1) << edit.log;
    EXPECT_EQ(count(edit.log, "win_destroy ''"), count(plain.log, "win_destroy ''") + 1) << edit.log;
}

// A file name refused by Copy, Delete or Type is reported and asked for again without the
// default painted a second time.
TEST(menu_screens, RefusedFileNameIsAskedAgainWithoutItsDefault) {
    struct {
        const char* command;  // the keys from the Filing menu to the dialog's first field
        const char* field;    // where that field stands
        const char* refusal;  // what the message says of the file
    } cases[] = {
        {"Down Enter", "row=3 col=21 ", "not found"},                                // Copy
        {"Down Down Enter", "row=3 col=20 ", "does not exist"},                     // Delete
        {"Down Down Down Down Down Down Enter", "row=3 col=18 ", "does not exist"},  // Type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        menu_root m;
        m.put("prog.spl", "source\n");
        menu_result r = m.run_on_src(std::string("Down \"f\" ") + c.command + " \"nosuch\" Enter Enter Esc Esc Esc");
        size_t refused = r.log.find("nosuch.spl' " + std::string(c.refusal));
        ASSERT_NE(refused, std::string::npos) << r.log;
        std::string painted = std::string(c.field) + "'prog ";  // the default's whole width
        EXPECT_LT(r.log.find(painted), refused) << r.log;
        EXPECT_EQ(r.log.find(painted, refused), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("edit kind=1 " + std::string(c.field) + "key=-1 'prog'", refused), std::string::npos)
            << r.log;
        EXPECT_TRUE(m.has("prog.spl"));
    }
}
