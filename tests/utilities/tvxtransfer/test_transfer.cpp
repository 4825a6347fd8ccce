// tvxtransfer end to end: single copies between flat files and tables, unload and load runs,
// update runs over chains of old ids, child copies and the data-area copy, on SQLite and on
// the private PostgreSQL server.
#include "tests/support/command_line.h"
#include "tests/utilities/tvxtransfer/transfer_support.h"

#include "platform/db/db.h"
#include "utilities/tvxtransfer/run.h"

namespace {

// The rows go in through fill() and through the hand-built data file, and both ways must end in
// the same golden cust.txt. Amounts are kept here without padding: 12.5 comes back as 12.50 and -3
// as -3.00. A change to a row must also reach that golden file and the literal texts of in.txt and
// rev.txt below.
const std::vector<copy_row> three_rows = {
    {{"custno", "1"}, {"cname", "Alpha Ltd"}, {"region", "N"}, {"amount", "12.5"}},
    {{"custno", "2"}, {"cname", "Beta \"B\" plc"}, {"region", "S"}, {"amount", "-3"}},
    {{"custno", "3"}, {"cname", "Gamma"}, {"region", "E"}, {"amount", "1000.25"}},
};

// The result is the parser's return value, 0 for accepted and 2 for refused; what labels the case
// when it fails.
struct option_case {
    std::vector<std::string> words;
    int result;
    const char* what;
};

}  // namespace

TEST(transfer_options, WordsGiveSettingsOrUsage) {
    // A dash is judged by its place: "-x" after -f is refused as a child file name, while a lone
    // "-" among the object words is accepted as a flat file.
    const option_case cases[] = {
        {{"-tv", "a", "b"}, 0, "grouped letters"},
        {{"-c", "12a", "a", "b"}, 2, "commit interval with a letter"},
        {{"-f", "-x", "a"}, 2, "child file beginning with '-'"},
        {{"-f"}, 2, "child file missing"},
        {{"-q", "a", "b"}, 2, "unknown letter"},
        {{"-d"}, 2, "dictionary missing"},
        {{"-b", "-", "in.txt", "cust"}, 0, "flat source"},
    };
    for (const option_case& c : cases) {
        command_line line("tvxtransfer", c.words);
        copy_settings s;
        EXPECT_EQ(parse_copy_options(line.argc(), line.data(), s), c.result) << c.what;
    }
    copy_settings s;
    // The count passed below must match this array: the program name and seven words make 8. The
    // folder given as "out" is stored as "out/", with the slash added by the parser.
    const char* tv[] = {"tvxtransfer", "-tv", "-c", "25", "-w", "out", "a", "b"};
    ASSERT_EQ(parse_copy_options(8, tv, s), 0);
    EXPECT_TRUE(s.truncate && s.verbose);
    EXPECT_EQ(s.commit_every, 25);
    EXPECT_EQ(s.flat_dir, "out/");
    EXPECT_EQ(s.words, (std::vector<std::string>{"a", "b"}));
    copy_settings x;
    // One letter sets several fields: -x alone also turns on quoting and truncation and sets the
    // pause mode to 1.
    const char* xl[] = {"tvxtransfer", "-x"};
    ASSERT_EQ(parse_copy_options(2, xl, x), 0);
    EXPECT_TRUE(x.unload && x.quoted && x.truncate);
    EXPECT_EQ(x.pause_mode, 1);
}

TEST_F(transfer_test, ConflictingRunsShowTheUsage) {
    make_dict();
    for (std::vector<std::string> args : {std::vector<std::string>{"-b", "-x", "-u"},
                                          std::vector<std::string>{"-b", "-i", "-z", "/a/b"},
                                          std::vector<std::string>{"-b", "-z", "/a", "/b", "/c"},
                                          std::vector<std::string>{"-b", "cust"}}) {
        child_result r = run(args);
        // The second word labels the failing run, so each list needs at least two words.
        EXPECT_EQ(r.code, 2) << args[1];
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << r.out;
    }
    child_result same = run({"-b", "cust", "cust"});
    EXPECT_EQ(same.code, 2);
    EXPECT_NE(same.out.find("Source & destination objects must be different"), std::string::npos);
}

TEST_P(transfer_engines, FlatFileIntoTableAndBackOut) {
    make_dict();
    // The amount -3 has no decimals here, yet the table must give it back in the golden file's
    // form, so the text is not simply passed through.
    root.write("work/in.txt", "1|Alpha Ltd|N|12.50\r\n2|Beta \"B\" plc|S|-3\r\n3|Gamma|E|1000.25\r\n");
    child_result in = run({"-b", "-", "in.txt", "cust"});
    EXPECT_EQ(in.code, 0) << in.out << in.err;
    EXPECT_EQ(normalised(in.out), golden(postgres() ? "flat_in_postgres.txt" : "flat_in.txt", normalised(in.out)));
    child_result out = run({"-b", "-p", "cust", "-", "out.txt"});
    EXPECT_EQ(out.code, 0) << out.out << out.err;
    EXPECT_EQ(normalised(out.out), golden("flat_out.txt", normalised(out.out)));
    EXPECT_EQ(work_file("out.txt"), golden("cust.txt", work_file("out.txt")));
}

TEST_P(transfer_engines, UnloadAndLoadRoundTrip) {
    make_dict();
    fill("cust", three_rows);
    // With no object named, the run still finds cust and writes cust.dif in the work folder, where
    // the load below picks it up.
    child_result x = run({"-b", "-x"});
    EXPECT_EQ(x.code, 0) << x.out << x.err;
    EXPECT_EQ(work_file("cust.dif"), golden("cust.txt", work_file("cust.dif")));
    EXPECT_EQ(normalised(work_file("tvxtransfer.log")), golden("unload.log", normalised(work_file("tvxtransfer.log"))));
    // The table still holds the three rows from fill(), so the load is run with -t to replace
    // them.
    child_result l = run({"-b", "-l", "-t"});
    EXPECT_EQ(l.code, 0) << l.out << l.err;
    EXPECT_EQ(normalised(work_file("tvxtransfer.log")), golden("load.log", normalised(work_file("tvxtransfer.log"))));
    // The load is the second run to write a log, so the log of the unload has moved to .log1.
    EXPECT_TRUE(std::filesystem::exists(work / "tvxtransfer.log1"));
    child_result out = run({"-b", "-p", "cust", "-", "back.txt"});
    EXPECT_EQ(out.code, 0) << out.out;
    EXPECT_EQ(work_file("back.txt"), golden("cust.txt", work_file("back.txt")));
}

INSTANTIATE_TEST_SUITE_P(engines, transfer_engines, TRANSFER_ENGINES);

TEST_F(transfer_test, ObjectNotInTheDictionaryGivesExitCodeOne) {
    make_dict();
    fill("cust", three_rows);
    // The unknown object comes first on purpose: cust after it must still be unloaded with its 3
    // records, and the failure shows only in the log and the exit code.
    child_result r = run({"-b", "-x", "nosuch", "cust"});
    EXPECT_EQ(r.code, 1) << r.out;
    std::string log = work_file("tvxtransfer.log");
    EXPECT_NE(log.find("Object not in dictionary: nosuch"), std::string::npos) << log;
    EXPECT_NE(log.find("Total records copied to '" + path_of("cust.dif") + "' = 3"), std::string::npos) << log;
}

TEST_F(transfer_test, TheTenthLogGenerationIsDropped) {
    make_dict();
    root.write("work/tvxtransfer.log", "generation 0\n");
    // Together with the plain log this makes ten files. The run moves each up by one, so 0 lands
    // in .log1 and 8 in .log9, while the text of generation 9 is gone and the plain log starts
    // afresh.
    for (int n = 1; n <= 9; ++n) root.write("work/tvxtransfer.log" + std::to_string(n), "generation " + std::to_string(n) + "\n");
    child_result r = run({"-b", "-x"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(work_file("tvxtransfer.log1"), "generation 0\n");
    EXPECT_EQ(work_file("tvxtransfer.log9"), "generation 8\n");
    EXPECT_NE(work_file("tvxtransfer.log").find("UNLOADING DATA"), std::string::npos);
}

TEST_F(transfer_test, MergeCountsDuplicatesAndReverseReadsBackwards) {
    make_dict();
    fill("cust", three_rows);
    // The destination already holds customer 2, so merging the three rows copies 1 and 3 and
    // reports one duplicate. That duplicate alone makes the exit code 1, although the other rows
    // were copied.
    fill("cust2", {three_rows[1]});
    child_result m = run({"-b", "-m", "cust", "cust2"});
    EXPECT_EQ(m.code, 1) << m.out;
    std::string out = normalised(m.out);
    EXPECT_NE(out.find("DUPLICATE:\n custno = 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Total records copied to 'work.cust2' = 2\n1 duplicate record(s) not copied"), std::string::npos) << out;
    // Into an existing destination without -t or -m nothing is copied.
    child_result keep = run({"-b", "cust", "cust2"});
    EXPECT_NE(normalised(keep.out).find("Destination file 'work.cust2' remains unchanged."), std::string::npos) << keep.out;
    std::filesystem::create_directories(work / "flat");
    // This relies on the merge above: cust2 now holds customers 1, 2 and 3. Customer 2 was stored
    // first but comes out in the middle, so the order is that of the key, read backwards. The file
    // lands in the folder given with -w.
    child_result r = run({"-b", "-r", "-w", "flat", "cust2", "-", "rev.txt"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(work_file("flat/rev.txt"), "3|Gamma|E|1000.25\r\n2|Beta \"B\" plc|S|-3.00\r\n1|Alpha Ltd|N|12.50\r\n");
}

TEST_F(transfer_test, LoadFromTheDistributionDataFile) {
    make_dict();
    // The distribution's data file of cust: fixed records, each followed by its valid mark.
    std::string dat;
    // Each record is 32 bytes: the number at 0, the name from 2, the region at 22 and the amount
    // from 24 to the end. The name has 20 bytes before the region would overwrite it. With the
    // mark a record takes 33 bytes, so the three rows make 99.
    for (const copy_row& row : three_rows) {
        std::string rec(32, ' ');
        double no = std::stod(row.at("custno")), amount = std::stod(row.at("amount"));
        double_to_fld(&no, static_cast<uint16_t>(N4), rec.data());
        // Replacing as many characters as are put in keeps the record at 32 bytes and leaves the
        // blanks behind a short name.
        rec.replace(2, row.at("cname").size(), row.at("cname"));
        rec.replace(22, 1, row.at("region"));
        double_to_fld(&amount, static_cast<uint16_t>(N62), rec.data() + 24);
        dat += rec + "\n";
    }
    root.write("work/cust.dat", dat);
    child_result i = run({"-b", "-i"});
    EXPECT_EQ(i.code, 0) << i.out << i.err;
    EXPECT_NE(work_file("tvxtransfer.log").find("Total records copied to 'work.cust' = 3"), std::string::npos)
        << work_file("tvxtransfer.log");
    child_result out = run({"-b", "-p", "cust", "-", "out.txt"});
    // The same golden file as for the flat file and the unload, so all three ways in must give
    // identical rows.
    EXPECT_EQ(work_file("out.txt"), golden("cust.txt", work_file("out.txt")));
}
