// The runner's run settings from its command line, the batch-queue offer, the texts of the
// confirmation and the statistics, and the query program's records.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/install.h"
#include "tests/support/support.h"
#include "tools/tvxquery/model.h"
#include "tools/tvxquery/options.h"
#include "tools/tvxquery/run.h"
#include "tests/support/argv.h"

namespace {

// Runs the query program's own functions in-process, with no child program. Word lists become
// settings through parse_query_options, and later tests pass those settings on to listing_name and
// settle_batch_offer. The other tests build headers, objects and fields by hand and check the
// texts, links and starting values that come from them. This helper starts each call from a fresh
// run_settings, so nothing carries over between parses, and it hands back the result code only
// when the caller passes a pointer.
run_settings parse(std::vector<std::string> words, int* rc = nullptr) {
    // The program path goes in before the argument vector is built, because the parser takes its
    // first word as the program: the defaults test expects "tvxquery", without the folder.
    words.insert(words.begin(), "/opt/talvex/bin/tvxquery");
    std::vector<char*> argv = argv_of(words);
    run_settings rs;
    int r = parse_query_options(int(words.size()), argv.data(), rs);
    if (rc) *rc = r;
    return rs;
}

TEST(query_options, DefaultsAskViewOrSpoolAndOfferTheBatchQueue) {
    run_settings rs = parse({"q"});
    EXPECT_EQ(rs.program, "tvxquery");
    EXPECT_EQ(rs.output_mode, OUT_SPOOL);
    EXPECT_TRUE(rs.ask_view_spool);
    EXPECT_TRUE(rs.offer_batch);
    EXPECT_FALSE(rs.no_screen);
    EXPECT_EQ(rs.query_file, "q");
}

TEST(query_options, EachLetterSetsItsSettings) {
    run_settings b = parse({"-b", "12", "q", "a1"});
    EXPECT_TRUE(b.no_screen && b.no_final_wait && !b.ask_view_spool && !b.offer_batch);
    EXPECT_EQ(b.query_file, "q") << "the digits after -b belong to it";
    EXPECT_EQ(b.parameters, std::vector<std::string>{"a1"});

    run_settings c = parse({"-C", "q"});
    EXPECT_TRUE(c.check_only && c.show_plan && !c.offer_batch);
    EXPECT_EQ(c.output_mode, OUT_VIEW);

    run_settings e = parse({"-de", "q"});
    EXPECT_EQ(e.output_mode, OUT_BARS);
    EXPECT_FALSE(e.show_plan) << "rows to standard output switch the plan off";
    EXPECT_TRUE(e.no_screen && e.no_final_wait && !e.offer_batch);

    run_settings l = parse({"-l", "q"});
    EXPECT_EQ(l.output_mode, OUT_COMMAS);

    // With an HTML file given, the word after -f is the format file and query_name stays empty;
    // without one, as in the -fx case below, the same letter names the query.
    run_settings h = parse({"-H", "out.html", "-f", "fmt.ini", "q", "p1"});
    EXPECT_EQ(h.html_file, "out.html");
    EXPECT_EQ(h.html_letter, 'H');
    EXPECT_EQ(h.html_format_file, "fmt.ini");
    EXPECT_EQ(h.query_name, "");
    EXPECT_EQ(h.query_file, "q");
    EXPECT_TRUE(h.no_screen && !h.offer_batch);

    run_settings f = parse({"-fx", "monthly", "/tmp/SQ1.enq"});
    EXPECT_EQ(f.query_name, "monthly");
    EXPECT_TRUE(f.keep_work_files && !f.offer_batch);

    run_settings s = parse({"-s", "q"});
    EXPECT_EQ(s.output_mode, OUT_VIEW);
    EXPECT_FALSE(s.ask_view_spool || s.offer_batch);
    // Both -p and -r drop the view-or-spool question, but only -p also drops the final wait.
    run_settings p = parse({"-p", "q"});
    EXPECT_TRUE(p.no_final_wait && !p.ask_view_spool && p.offer_batch);
    run_settings r = parse({"-r", "q"});
    EXPECT_TRUE(!r.no_final_wait && !r.ask_view_spool);
    run_settings n = parse({"-n", "q"});
    EXPECT_FALSE(n.offer_batch);
}

TEST(query_options, BadCommandLinesAreRefused) {
    // The empty list leaves just the program name, and "-b" alone has no query file; "-f" and "-h"
    // lack the word they take.
    for (std::vector<std::string> words :
         {std::vector<std::string>{}, {"-b"}, {"-E", "q"}, {"-L", "q"}, {"-q", "q"}, {"-f"}, {"-h"}}) {
        int rc = 0;
        parse(words, &rc);
        EXPECT_EQ(rc, -1) << (words.empty() ? "" : words[0]);
    }
}

TEST(query_options, ListingIsTheQueryNameWithErr) {
    run_settings rs = parse({"reports/monthly.enq"});
    EXPECT_EQ(listing_name(rs), "reports/monthly.err");
    // The name given with -f wins over the path of the query file, so /tmp does not appear in the
    // listing name.
    rs = parse({"-f", "sales.q", "/tmp/SQ1.enq"});
    EXPECT_EQ(listing_name(rs), "sales.err");
}

TEST(batch_offer, StaysOnOnlyWithTheLockFile) {
    temp_dir root;
    scoped_env talvex("TALVEX", root.str().c_str());
    // The reset follows the change of TALVEX, so that the install root is worked out again from
    // the temporary folder.
    install_root_reset();
    run_settings rs = parse({"q"});
    settle_batch_offer(rs);
    EXPECT_FALSE(rs.offer_batch);
    root.write("batch/LOCK_A", "");
    // Parsed afresh because the call above has already turned the offer off in the old settings.
    rs = parse({"q"});
    settle_batch_offer(rs);
    EXPECT_TRUE(rs.offer_batch);
    // The lock file is still there, so this shows that its presence does not bring back an offer
    // refused with -n.
    rs = parse({"-n", "q"});
    settle_batch_offer(rs);
    EXPECT_FALSE(rs.offer_batch);
}

// One warning to check: the flags added to a new header, whether it gets a condition, and the full
// text expected.
struct change_case {
    uint16_t flags;
    bool where;
    const char* text;
};

TEST(data_change, WarningNamesTheActionAndTheObject) {
    const change_case cases[] = {
        {QH_UPDATE, false, "WARNING: this will UPDATE ALL records in object x."},
        {QH_UPDATE, true, "WARNING: this will UPDATE records in object x."},
        {QH_DELETE, false, "WARNING: this will DELETE ALL records from object x."},
        {QH_DELETE, true, "WARNING: this will DELETE records from object x."},
        {QH_INSERT | QH_SELECT, true, "WARNING: this will INSERT records into object target."},
    };
    for (const change_case& c : cases) {
        query_header* h = new_query_header(nullptr);
        h->h_flags |= c.flags;
        new_query_object(h, "x");
        // Made without a header, so it stays out of h's own objects; only the insert case names
        // it, while the others name x.
        h->target = new_query_object(nullptr, "target");
        // A bare node is enough: having a condition at all is what removes "ALL" from the update
        // and delete texts.
        if (c.where) h->where = new_query_op(QOP_TEST);
        EXPECT_EQ(data_change_warning(h), c.text);
    }
}

TEST(data_change, NeedsSecurityLevelNine) {
    query_header* del = new_query_header(nullptr);
    del->h_flags |= QH_DELETE;
    query_header* sel = new_query_header(nullptr);
    sel->h_flags |= QH_SELECT;
    EXPECT_FALSE(security_allows(del, 8));
    EXPECT_TRUE(security_allows(del, 9));
    EXPECT_TRUE(security_allows(sel, 0));
}

TEST(statistics, LineCountsRecordsAndTested) {
    query_header* h = new_query_header(nullptr);
    h->h_flags |= QH_SELECT;
    EXPECT_EQ(statistics_line(42, 1500, h), "42 records extracted (from 1500 records tested)");
    // Only the first count chooses between "record" and "records"; the tested count keeps the
    // plural even at 1.
    EXPECT_EQ(statistics_line(1, 1, h), "1 record extracted (from 1 records tested)");
    // Assigned rather than added, so the select flag is gone and the verb becomes "updated".
    h->h_flags = QH_UPDATE;
    EXPECT_EQ(statistics_line(0, 7, h), "0 records updated (from 7 records tested)");
}

TEST(query_model, SubQueryHeaderFollowsItsHolder) {
    query_header* main_q = new_query_header(nullptr);
    query_header* later = new_query_header(nullptr);
    main_q->h_headers = later;
    query_header* sub = new_query_header(nullptr);
    // The sub-query is spliced in right after its holder: main_q, later becomes main_q, sub,
    // later.
    insert_subquery_header(main_q, sub);
    EXPECT_EQ(main_q->h_headers, sub);
    EXPECT_EQ(sub->parent, main_q);
    EXPECT_EQ(sub->h_headers, later);
    EXPECT_TRUE(sub->h_flags & QH_NO_ROW_YET);
    EXPECT_EQ(sub->h_fd, -1);
}

TEST(query_model, ObjectsAndFieldsStartAsTheModelSays) {
    query_header* h = new_query_header(nullptr);
    query_object* a = new_query_object(h, "a");
    query_object* b = new_query_object(h, "b");
    EXPECT_EQ(h->h_objects, b) << "the most recently declared first";
    EXPECT_EQ(b->o_next, a);
    // Positions count up in order of declaration, the reverse of the chain, which starts at the
    // newest object.
    EXPECT_EQ(a->from_position, 1);
    EXPECT_EQ(b->from_position, 2);
    EXPECT_EQ(a->record_count, 999);
    EXPECT_EQ(a->key_prefix, -1);
    query_field* fa = new_query_field(h, "code");
    query_field* fb = new_query_field(h, "code");
    fa->object = a;
    fb->object = b;
    EXPECT_EQ(fa->f_fldobj, QF_UNLINKED);
    // An unjoined field is a ring of one, pointing at itself, so a walk along f_join needs no null
    // check.
    EXPECT_EQ(fa->f_join, fa);
    join_fields(fa, fb);
    EXPECT_EQ(fa->f_join, fb);
    EXPECT_EQ(fb->f_join, fa);
    query_field* fc = new_query_field(h, "code");
    join_fields(fb, fc);
    // Swapping the links of two members of one ring would split it, so a repeated join has to
    // leave the links alone.
    join_fields(fa, fc);  // already in the ring: nothing changes
    // Starts at 1 for fa itself, and the walk ends only if the links lead back to it; fa, fb and
    // fc give 3.
    int ring = 1;
    for (query_field* p = fa->f_join; p != fa; p = p->f_join) ++ring;
    EXPECT_EQ(ring, 3);
}

TEST(query_model, DumpsWalkTheChains) {
    query_header* h = new_query_header(nullptr);
    new_query_object(h, "a");
    new_query_object(h, "b");
    testing::internal::CaptureStdout();
    // Sets the starting point that the dump_object calls share: each prints one object and moves
    // along the chain, so b comes out first, then a.
    set_dump_object(h->h_objects);
    dump_object();
    dump_object();
    dump_object();  // past the end: nothing
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("o_name = 'b'\r\n"), 0u) << out;
    EXPECT_NE(out.find("o_name = 'a'\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("o_fd = -1\r\n"), std::string::npos) << out;
}

}  // namespace
