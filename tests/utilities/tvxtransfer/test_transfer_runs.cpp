// tvxtransfer's runs over the dictionary: update over a chain of old ids, a field's chain that
// comes back on itself, the dictionary check in batch mode, child copies and the data-area copy.
#include "tests/utilities/tvxtransfer/transfer_support.h"

#include <sys/stat.h>

namespace {

const std::vector<copy_row> accounts = {
    {{"acctno", "7"}, {"bal", "10.5"}},
    {{"acctno", "8"}, {"bal", "-2"}},
    {{"acctno", "9"}, {"bal", "300"}},
};

// acct_v1 (id 10) <- acct_v2 (id 11) <- acct (id 12): three versions of one object, each in a
// table of its own; acct's "balance" (23) was "bal_mid" (22), which was "bal" (21).
void add_accounts(dict_content& c, const std::string& work) {
    c.objects.push_back({"acct_v1", 10, 8, work + "/acct1", 'I', ' '});
    c.objects.push_back({"acct_v2", 11, 8, work + "/acct2", 'I', ' '});
    c.objects.push_back({"acct", 12, 8, work + "/acct", 'I', ' '});
    c.fields.push_back({"acctno", 20, N4, -1, 'N', 1, ""});
    c.fields.push_back({"bal", 21, N62, -1, 'N', 1, ""});
    c.fields.push_back({"bal_mid", 22, N62, -1, 'N', 1, ""});
    c.fields.push_back({"balance", 23, N62, -1, 'N', 1, ""});
    for (int obj : {10, 11, 12}) {
        c.members.push_back({obj, 20, 0});
        c.members.push_back({obj, obj == 12 ? 23 : 21, 2});
        c.keys.push_back({obj, 1, 0, {{20, false}}});
    }
}

}  // namespace

TEST_P(transfer_engines, UpdateFillsFromTheOldestVersionOfTheChain) {
    add_accounts(content, work.string());
    make_dict({{true, 11, 10}, {true, 12, 11}, {false, 23, 22}, {false, 22, 21}});
    fill("acct_v1", accounts);
    child_result r = run({"-b", "-Y", "acct"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(normalised(work_file("tvxtransfer.log")), golden("update.log", normalised(work_file("tvxtransfer.log"))));
    child_result out = run({"-b", "-p", "acct", "-", "acct.txt"});
    EXPECT_EQ(out.code, 0) << out.out;
    EXPECT_EQ(work_file("acct.txt"), "7,10.50\r\n8,-2.00\r\n9,300.00\r\n");
}

TEST_F(transfer_test, CycleInAFieldsOldIdsLeavesItUnjoined) {
    add_accounts(content, work.string());
    // balance (23) -> bal_mid (22) -> balance (23) ...: no way back to bal.
    make_dict({{true, 11, 10}, {true, 12, 11}, {false, 23, 22}, {false, 22, 23}});
    fill("acct_v1", accounts);
    child_result r = run({"-b", "-Y", "acct"});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    std::string log = work_file("tvxtransfer.log");
    EXPECT_NE(log.find("'balance' Probable loop in old ID list for"), std::string::npos) << log;
    EXPECT_NE(log.find("'bal' is not present in destination object"), std::string::npos) << log;
    child_result out = run({"-b", "-p", "acct", "-", "acct.txt"});
    EXPECT_EQ(work_file("acct.txt"), "7,0.00\r\n8,0.00\r\n9,0.00\r\n");
}

TEST_F(transfer_test, BatchLoadsADifferingDistributionDictionaryOnlyOnce) {
    make_dict();
    // The distribution's object table says cust has another id: the database's dictionary
    // differs, and loading it (here an engine that does nothing) does not mend that.
    dict_obj_row other{"cust", 99, 32, path_of("cust"), 'I', ' '};
    std::vector<unsigned char> rec = object_record(other);
    // A data file holds each record followed by its valid mark.
    root.write("dict/d_O4.dat", std::string(rec.begin(), rec.end()) + "\n");
    std::string calls = (root.path() / "engine_calls").string();
    root.write("bin/tvxrun", "#!/bin/sh\necho \"$@\" >> " + calls + "\n");
    chmod((root.path() / "bin/tvxrun").c_str(), 0755);
    child_result r = run({"-b", "-x"});
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    std::string log = work_file("tvxtransfer.log");
    EXPECT_EQ(normalised(log), golden("catalogue.log", normalised(log)));
    std::string engine_calls = read_file(calls);
    EXPECT_EQ(std::count(engine_calls.begin(), engine_calls.end(), '\n'), 1) << engine_calls;
    EXPECT_NE(engine_calls.find("catalogfill -i -d " + dict_prefix), std::string::npos) << engine_calls;
}

TEST_P(transfer_engines, TwoChildrenUnloadAndLoadEveryRecordOnce) {
    make_dict();
    std::vector<copy_row> more;
    for (int i = 1; i <= 250; ++i)
        more.push_back({{"custno", std::to_string(i)}, {"cname", "N" + std::to_string(i)}, {"amount", "1"}});
    fill("cust", more);
    fill("cust2", more);
    child_result x = run({"-b", "-x", "2"});
    EXPECT_EQ(x.code, 0) << x.out << x.err;
    for (const char* f : {"cust.dif", "cust2.dif"}) {
        std::string text = work_file(f);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 250) << f;
        EXPECT_NE(text.find("\r\n250,\"N250\""), std::string::npos) << f;
    }
    std::string log = work_file("tvxtransfer.log");
    EXPECT_NE(log.find("Total records copied to '" + path_of("cust.dif") + "' = 250"), std::string::npos) << log;
    EXPECT_NE(log.find("Total records copied to '" + path_of("cust2.dif") + "' = 250"), std::string::npos) << log;
    child_result l = run({"-b", "-l", "-t", "2"});
    EXPECT_EQ(l.code, 0) << l.out << l.err;
    log = work_file("tvxtransfer.log");
    EXPECT_NE(log.find("= 250"), std::string::npos) << log;
    for (const char* o : {"cust", "cust2"}) {
        child_result out = run({"-b", "-p", o, "-", std::string(o) + ".txt"});
        std::string text = work_file(std::string(o) + ".txt");
        EXPECT_EQ(text, work_file(std::string(o) + ".dif")) << o;
    }
    for (auto& e : std::filesystem::directory_iterator(work))
        EXPECT_EQ(e.path().extension(), e.path().extension() == ".tmp" ? ".none" : e.path().extension());
}

TEST_P(transfer_engines, DataAreaCopyCopiesEachTableOnce) {
    // cust's region column is a reserved word of SQL: the statement's names are quoted by the
    // database layer.
    content = test_dict();
    for (auto& f : content.fields)
        if (f.name == "region") f.column = "order";
    make_dict();
    fill("cust", {{{"custno", "1"}, {"cname", "A"}, {"region", "N"}}, {{"custno", "2"}, {"cname", "B"}}});
    std::filesystem::create_directories(root.path() / "area2");
    std::string dest = (root.path() / "area2").string();
    child_result z = run({"-b", "-z", dest});
    EXPECT_EQ(z.code, 0) << z.out << z.err;
    std::string log = read_file(dest + "/tvxtransfer.log");
    EXPECT_NE(log.find("Finished copying records to 'area2.cust'"), std::string::npos) << log;
    // The copy read back through a dictionary object on the destination's table.
    for (auto& o : content.objects)
        if (o.name == "cust2") o.file = dest + "/cust";
    close_dictionaries();
    std::filesystem::remove_all(root.path() / "dict");
    std::filesystem::create_directories(root.path() / "dict");
    make_dict();
    child_result out = run({"-b", "-p", "cust2", "-", "area2.txt"});
    EXPECT_EQ(out.code, 0) << out.out;
    EXPECT_EQ(work_file("area2.txt"), "1,\"A\",\"N\",0.00\r\n2,\"B\",\"\",0.00\r\n");
}
