// The data dictionary on SQLite and PostgreSQL: tables made through the drivers, reads by
// every key, scans, the relation and program tables, the search order of the three
// dictionaries, the version file, and the opens that fail.
#include "tests/files/dict_support.h"

#include "screen/msg.h"

#include <fstream>

namespace {

dict_content sample() {
    dict_content c;
    c.objects = {{"cust", 7, 60, "/data/sales/cust", 'I', '4', ' ', 'Y'},
                 {"stock", 9, 20, "/data/sales/stock", 'S'}};
    c.fields = {{"cust_no", 3, 0x2080, -1, 'N', 1, "cust_no"},
                {"cust_name", 4, 30, -1, 'A', 1, ""},
                {"balance", 5, 0x2080, -1, 'N', 3, "bal"}};
    c.members = {{7, 3, 0}, {7, 4, 2}, {7, 5, 32}, {9, 4, 0}};
    c.keys = {{7, 1, 0, {{3, false}}}, {7, 2, 1, {{4, true}, {3, false}}}};
    c.docs = {{1, 7, 1, "Customers"}, {1, 7, 2, "of the sales office"}, {1, 9, 1, "Stock"}};
    return c;
}

std::vector<unsigned char> by_name(int len, int off, const std::string& name, int n) {
    std::vector<unsigned char> r(len < DICT_FIELD_BUF ? DICT_FIELD_BUF : len, 0);
    put_text(&r[off], name, n);
    return r;
}

TEST_P(dict_engines, tables_written_and_read_back_by_every_key) {
    std::string p = prefix("main");
    dict_content c = sample();
    c.with_relations = true;
    ASSERT_EQ(c.make(p), 0);
    std::ofstream(p + "-dict.ver") << "Release 4.2 of the dictionary\r\nsecond line\r\n";
    dict_table_mask = 0x79F;
    ASSERT_EQ(open_dict(p.c_str(), 1), 0) << iserrno;
    EXPECT_EQ(dict_count(), 1);
    EXPECT_STREQ(dict_version(0), "Release 4.2 of the");

    auto o = by_name(DICT_OBJECT_LEN, DO_NAME, "cust", 30);
    ASSERT_EQ(dict_object_read(-1, o.data(), 1), 0);
    EXPECT_EQ(get_be16(&o[DO_ID]), 7);
    EXPECT_EQ(text_at(&o[DO_FILE], 40), "/data/sales/cust");
    EXPECT_EQ(o[DO_FILLER1], 'Y');
    std::vector<unsigned char> o2(DICT_OBJECT_LEN, 0);
    put_be16(&o2[DO_ID], 9);
    ASSERT_EQ(dict_object_read(0, o2.data(), 2), 0);
    EXPECT_EQ(text_at(&o2[DO_NAME], 30), "stock");
    auto missing = by_name(DICT_OBJECT_LEN, DO_NAME, "nothing", 30);
    EXPECT_EQ(dict_object_read(-1, missing.data(), 1), -1);

    // The descending key 2 of the objects: a scan from the highest id down.
    std::vector<unsigned char> top(DICT_OBJECT_LEN, 0);
    put_be16(&top[DO_ID], 0xFFFF);
    ASSERT_EQ(dict_object_start(0, top.data(), 2), 0);
    std::vector<int> ids;
    while (dict_object_next(-1, top.data(), 2) == 0) ids.push_back(get_be16(&top[DO_ID]));
    EXPECT_EQ(ids, (std::vector<int>{9, 7}));

    auto f = by_name(DICT_FIELD_BUF, DF_NAME, "balance", 30);
    ASSERT_EQ(dict_field_read(-1, f.data(), 1), 0);
    EXPECT_EQ(get_be16(&f[DF_OCCURS]), 3);
    EXPECT_EQ(text_at(&f[DF_COL_NAME], 16), "bal");
    std::vector<unsigned char> f2(DICT_FIELD_BUF, 0);
    put_be16(&f2[DF_ID], 4);
    ASSERT_EQ(dict_field_read(0, f2.data(), 2), 0);
    EXPECT_EQ(text_at(&f2[DF_NAME], 30), "cust_name");

    // The members of cust in record order; the scan stops at the next object.
    std::vector<unsigned char> m(DICT_RECORD_LEN, 0);
    put_be16(&m[DR_OBJ_ID], 7);
    ASSERT_EQ(dict_record_start(-1, m.data(), 1), 0);
    std::vector<std::pair<int, int>> members;
    while (dict_record_next(-1, m.data(), 1) == 0 && get_be16(&m[DR_OBJ_ID]) == 7)
        members.emplace_back(get_be16(&m[DR_FLD_ID]), get_be16(&m[DR_OFFSET]));
    EXPECT_EQ(members, (std::vector<std::pair<int, int>>{{3, 0}, {4, 2}, {5, 32}}));
    // Key 2 of the members: field 4 is used by objects 7 and 9.
    std::vector<unsigned char> m2(DICT_RECORD_LEN, 0);
    put_be16(&m2[DR_FLD_ID], 4);
    put_be16(&m2[DR_OBJ_ID], 9);
    ASSERT_EQ(dict_record_read(0, m2.data(), 2), 0);
    EXPECT_EQ(get_be16(&m2[DR_OFFSET]), 0);

    std::vector<unsigned char> k(DICT_KEY_LEN, 0);
    put_be16(&k[DK_OBJ_ID], 7);
    put_be16(&k[DK_INDEX_NO], 2);
    ASSERT_EQ(dict_key_read(-1, k.data(), 1), 0);
    EXPECT_EQ(get_be16(&k[DK_NUM_FIELDS]), 2);
    EXPECT_EQ(get_be16(&k[DK_FLD_ID]), 4);
    EXPECT_EQ(k[DK_DESC_FLAG], 'Y');
    EXPECT_EQ(k[DK_DESC_FLAG + 1], 'N');

    std::vector<unsigned char> d(DICT_DOC_LEN, 0);
    put_be16(&d[DD_TYPE], 1);
    put_be16(&d[DD_ID], 7);
    ASSERT_EQ(dict_documentation_start(-1, d.data(), 1), 0);
    std::vector<std::string> lines;
    while (dict_documentation_next(-1, d.data(), 1) == 0 && get_be16(&d[DD_ID]) == 7)
        lines.push_back(text_at(&d[DD_LINE], 80));
    EXPECT_EQ(lines, (std::vector<std::string>{"Customers", "of the sales office"}));

    // Relations and programs: written, read, rewritten and deleted (opened writable even
    // though the dictionary is read only).
    std::vector<unsigned char> rel(DICT_OBJ_REL_LEN, 0);
    put_be16(&rel[DOR_OBJ_ID], 7);
    put_be16(&rel[DOR_TO_OBJ_ID], 9);
    rel[DOR_FROM_REL] = '1';
    rel[DOR_TO_REL] = 'N';
    ASSERT_EQ(dict_obj_rel_write(0, rel.data()), 0) << iserrno;
    EXPECT_EQ(dict_obj_rel_write(-1, rel.data()), -1);
    std::vector<unsigned char> rel2(DICT_OBJ_REL_LEN, 0);
    put_be16(&rel2[DOR_OBJ_ID], 7);
    ASSERT_EQ(dict_obj_rel_read(0, rel2.data()), 0);
    EXPECT_EQ(get_be16(&rel2[DOR_TO_OBJ_ID]), 9);
    EXPECT_EQ(rel2[DOR_TO_REL], 'N');

    std::vector<unsigned char> pr(DICT_PROG_REL_LEN, ' ');
    std::memcpy(&pr[DPR_PROG_NAME], "invoices  ", 10);
    std::memcpy(&pr[DPR_SYS_NAME], "sales         ", 14);
    put_be16(&pr[DPR_PROG_ID], 12);
    ASSERT_EQ(dict_prog_rel_write(0, pr.data(), 1), 0) << iserrno;
    std::vector<unsigned char> po(DICT_PROG_OBJ_LEN, 0);
    put_be16(&po[DPO_PROG_ID], 12);
    put_be16(&po[DPO_OBJ_ID], 7);
    put_be16(&po[DPO_FLAGS], 1);
    ASSERT_EQ(dict_prog_obj_write(0, po.data(), 1), 0) << iserrno;
    put_be16(&po[DPO_FLAGS], 3);
    ASSERT_EQ(dict_prog_obj_read(0, po.data(), 1), 0);
    EXPECT_EQ(get_be16(&po[DPO_FLAGS]), 1);
    put_be16(&po[DPO_FLAGS], 5);
    ASSERT_EQ(dict_prog_obj_rewrite(0, po.data(), 1), 0) << iserrno;
    std::vector<unsigned char> pr2(DICT_PROG_REL_LEN, 0);
    put_be16(&pr2[DPR_PROG_ID], 12);
    ASSERT_EQ(dict_prog_rel_read(0, pr2.data(), 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&pr2[DPR_PROG_NAME]), 10), "invoices  ");
    ASSERT_EQ(dict_prog_rel_delete(-1, pr2.data(), 2), 0) << iserrno;
    EXPECT_EQ(dict_prog_rel_read(0, pr2.data(), 2), -1);

    // Everything survives a close and a new open.
    close_dictionaries();
    EXPECT_EQ(dict_count(), 0);
    ASSERT_EQ(open_dict(p.c_str(), 0), 0);
    std::vector<unsigned char> po2(DICT_PROG_OBJ_LEN, 0);
    put_be16(&po2[DPO_OBJ_ID], 7);
    ASSERT_EQ(dict_prog_obj_read(0, po2.data(), 2), 0);
    EXPECT_EQ(get_be16(&po2[DPO_FLAGS]), 5);
}

TEST_P(dict_engines, reads_search_user_distribution_main_in_that_order) {
    dict_content user, dist, main;
    user.objects = {{"cust", 101, 10, "/u/cust", 'S'}};
    dist.objects = {{"cust", 201, 10, "/d/cust", 'S'}, {"parts", 202, 10, "/d/parts", 'S'}};
    main.objects = {{"cust", 301, 10, "/m/cust", 'S'}, {"parts", 302, 10, "/m/parts", 'S'},
                    {"stock", 303, 10, "/m/stock", 'S'}};
    std::string pu = prefix("udict"), pd = prefix("ddict"), pm = prefix("mdict");
    ASSERT_EQ(user.make(pu), 0);
    ASSERT_EQ(dist.make(pd), 0);
    ASSERT_EQ(main.make(pm), 0);
    std::ofstream(pm + "-dict.ver") << "M-7   \r\n";
    scoped_env u{"TVXUSRDICT", pu.c_str()}, d{"TVXDISTDICT", pd.c_str()}, m{"TVXDICT", pm.c_str()};
    dict_table_mask = 0x41F;
    ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
    ASSERT_EQ(dict_count(), 3);
    EXPECT_EQ(std::string(dict_path(0)), pu);
    EXPECT_EQ(std::string(dict_path(2)), pm);
    EXPECT_STREQ(dict_version(0), "");
    EXPECT_STREQ(dict_version(2), "M-7");

    struct expect {
        const char* name;
        int dict;
        int id;
    } cases[] = {{"cust", 0, 101}, {"parts", 1, 202}, {"stock", 2, 303}, {"none", -1, 0}};
    for (auto& e : cases) {
        auto o = by_name(DICT_OBJECT_LEN, DO_NAME, e.name, 30);
        EXPECT_EQ(dict_object_read(-1, o.data(), 1), e.dict) << e.name;
        if (e.dict >= 0) {
            EXPECT_EQ(get_be16(&o[DO_ID]), e.id) << e.name;
        }
    }
    EXPECT_EQ(dict_current, 0);
    // A single dictionary answers only for itself.
    auto o = by_name(DICT_OBJECT_LEN, DO_NAME, "stock", 30);
    EXPECT_EQ(dict_object_read(1, o.data(), 1), -1);
    EXPECT_EQ(dict_object_read(2, o.data(), 1), 2);
    EXPECT_EQ(dict_object_read(3, o.data(), 1), -1);

    // A scan over all dictionaries stays in the first one where the position succeeds.
    auto s = by_name(DICT_OBJECT_LEN, DO_NAME, "", 30);
    ASSERT_EQ(dict_object_start(-1, s.data(), 1), 0);
    std::vector<int> ids;
    while (dict_object_next(-1, s.data(), 1) >= 0) ids.push_back(get_be16(&s[DO_ID]));
    EXPECT_EQ(ids, (std::vector<int>{101}));
    // A scan of one dictionary.
    ASSERT_EQ(dict_object_start(1, s.data(), 1), 1);
    ids.clear();
    while (dict_object_next(-1, s.data(), 1) >= 0) ids.push_back(get_be16(&s[DO_ID]));
    EXPECT_EQ(ids, (std::vector<int>{201, 202}));
}

INSTANTIATE_TEST_SUITE_P(engines, dict_engines, RDBMS_ENGINES);

// The opens that fail, on SQLite.
class dict_opens : public dict_engines {
protected:
    int saved_batch = batch_mode;
    void SetUp() override {
        dict_engines::SetUp();
        batch_mode = 1;  // messages become status lines the test can read
    }
    void TearDown() override {
        batch_mode = saved_batch;
        dict_engines::TearDown();
    }
    // Runs what must end the program with -1; the batch output it wrote.
    template <class F>
    std::string fatal_output(F f) {
        testing::internal::CaptureStdout();
        bool ended = false;
        try {
            f();
        } catch (const tidy_up_exit& e) {
            ended = e.code == -1;
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ended);
        return out;
    }
};

TEST_P(dict_opens, environment_cases) {
    dict_content c = sample();
    std::string pu = prefix("udict"), pm = prefix("mdict");
    ASSERT_EQ(c.make(pu), 0);
    ASSERT_EQ(c.make(pm), 0);
    {
        // Only TVXDICT, set to an empty string: nothing opened, no message.
        scoped_env m{"TVXDICT", ""};
        EXPECT_EQ(open_dictionaries(nullptr, 1), 0);
        EXPECT_EQ(dict_count(), 0);
    }
    // None set at all: the program ends.
    EXPECT_EQ(fatal_output([] { open_dictionaries(nullptr, 1); }),
              "\nDictionary (TVXDICT) environments not set");
    {
        // User and main, no distribution: slots 0 and 1; the same prefix twice uses one slot.
        scoped_env u{"TVXUSRDICT", pu.c_str()}, m{"TVXDICT", pm.c_str()};
        ASSERT_EQ(open_dictionaries(nullptr, 1), 0);
        EXPECT_EQ(dict_count(), 2);
        EXPECT_EQ(open_dict(pm.c_str(), 0), 0);
        EXPECT_EQ(dict_count(), 2);
        EXPECT_EQ(open_dictionaries(pu.c_str(), 0), 0);
        EXPECT_EQ(dict_count(), 2);
        close_dictionaries();
    }
    {
        // A user dictionary that fails quietly: the others are not tried and no slot stays.
        std::string nowhere = prefix("nowhere");
        scoped_env u{"TVXUSRDICT", nowhere.c_str()}, m{"TVXDICT", pm.c_str()};
        dict_quiet = 1;
        EXPECT_EQ(open_dictionaries(nullptr, 1), -1);
        EXPECT_EQ(dict_count(), 0);
        EXPECT_EQ(dict_quiet, 0);
        EXPECT_EQ(slots_in_use(), 0);
    }
}

TEST_P(dict_opens, failed_opens_neither_leak_nor_overwrite_handles) {
    std::string pm = prefix("mdict"), pnodoc = prefix("nodoc"), pnofld = prefix("nofld");
    dict_content c = sample();
    ASSERT_EQ(c.make(pm), 0);
    dict_content nodoc = sample();
    nodoc.with_doc = false;
    ASSERT_EQ(nodoc.make(pnodoc), 0);
    dict_content nofld = sample();
    nofld.skip = {DT_FIELD};
    ASSERT_EQ(nofld.make(pnofld), 0);

    ASSERT_EQ(open_dict(pm.c_str(), 1), 0);
    int open_after_main = slots_in_use();
    EXPECT_EQ(open_after_main, 5);

    // The documentation table is missing: not counted, and its other tables are closed.
    EXPECT_EQ(open_dict(pnodoc.c_str(), 1), -1);
    EXPECT_EQ(dict_count(), 1);
    EXPECT_EQ(slots_in_use(), open_after_main);
    // The object table is missing and the open is quiet: the same.
    std::string none = prefix("none");
    dict_quiet = 1;
    EXPECT_EQ(open_dict(none.c_str(), 1), -1);
    EXPECT_EQ(dict_count(), 1);
    EXPECT_EQ(slots_in_use(), open_after_main);
    // The first dictionary's handles are still its own.
    auto o = by_name(DICT_OBJECT_LEN, DO_NAME, "stock", 30);
    EXPECT_EQ(dict_object_read(-1, o.data(), 1), 0);

    struct fatal_case {
        std::string prefix;
        int quiet;
        std::string message;
    } cases[] = {
        {none, 0, "Can't open/access dictionary '" + none + "' error 2"},
        {pnofld, 0, "Can't open dictionary file '" + pnofld + "F4'"},
    };
    for (auto& k : cases) {
        dict_quiet = k.quiet;
        EXPECT_EQ(fatal_output([&] { open_dict(k.prefix.c_str(), 1); }), "\n" + k.message);
        EXPECT_EQ(dict_count(), 1);
        EXPECT_EQ(slots_in_use(), open_after_main);
    }

    // Three dictionaries at most.
    std::string p2 = prefix("second"), p3 = prefix("third"), p4 = prefix("fourth");
    for (auto& p : {p2, p3, p4}) ASSERT_EQ(c.make(p), 0);
    ASSERT_EQ(open_dict(p2.c_str(), 1), 0);
    ASSERT_EQ(open_dict(p3.c_str(), 1), 0);
    EXPECT_EQ(fatal_output([&] { open_dict(p4.c_str(), 1); }), "\nToo many dictionaries open");
}

TEST_P(dict_opens, missing_relation_tables_are_created_even_read_only) {
    std::string p = prefix("main");
    dict_content c = sample();
    ASSERT_EQ(c.make(p), 0);
    dict_table_mask = 0x39F;
    ASSERT_EQ(open_dict(p.c_str(), 1), 0);
    for (int t : {DT_OBJ_REL, DT_PROG_REL, DT_PROG_OBJ}) EXPECT_GE(dict_slots[0].handle[t], 0) << t;
    std::vector<unsigned char> po(DICT_PROG_OBJ_LEN, 0);
    put_be16(&po[DPO_PROG_ID], 1);
    EXPECT_EQ(dict_prog_obj_write(0, po.data(), 1), 0) << iserrno;

    // A table closed in one dictionary: a read over all of them goes on to the next one.
    std::string p2 = prefix("other");
    dict_content c2 = sample();
    c2.with_relations = true;
    ASSERT_EQ(c2.make(p2), 0);
    ASSERT_EQ(open_dict(p2.c_str(), 1), 0);
    std::vector<unsigned char> po2(DICT_PROG_OBJ_LEN, 0);
    put_be16(&po2[DPO_PROG_ID], 4);
    put_be16(&po2[DPO_OBJ_ID], 4);
    ASSERT_EQ(dict_prog_obj_write(1, po2.data(), 1), 0);
    auto& d0 = dict_slots[0];
    io_dispatch(IO_CLOSE, 0, d0.handle[DT_PROG_OBJ], nullptr, 0, nullptr, 0,
                dict_table_image(DT_PROG_OBJ, ""));
    d0.handle[DT_PROG_OBJ] = -1;
    EXPECT_EQ(dict_prog_obj_start(-1, po2.data(), 1), 1);
    EXPECT_EQ(dict_prog_obj_next(-1, po2.data(), 1), 1);
    EXPECT_EQ(get_be16(&po2[DPO_OBJ_ID]), 4);
    EXPECT_EQ(dict_prog_obj_read(0, po2.data(), 1), -1);
}

INSTANTIATE_TEST_SUITE_P(engines, dict_opens, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto&) { return "sqlite"; });

}  // namespace
