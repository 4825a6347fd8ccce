// The statement dispatcher in one process, over a queue channel: the statement table, the
// replies of every operation, and a fake SQL engine that counts what is opened and released.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/server.h"

namespace {

struct reply_rec {
    int status, count;
    std::string payload;
};

// Requests queued by the test; every message the dispatcher sends is recorded. An empty queue
// is a failed receive; fail_send_at makes the n-th send (from 1) fail.
class queue_channel : public odbc_channel {
public:
    std::deque<odbc_msg> requests;
    std::vector<reply_rec> sent;
    int fail_send_at = 0;

    void add(int op, int id, const std::string& payload = "") {
        odbc_msg m;
        set_msg_header(m, op, id, payload.data(), int(payload.size()));
        requests.push_back(m);
    }
    int receive(odbc_msg& m) override {
        if (requests.empty()) {
            errno = EPIPE;
            return -1;
        }
        m = requests.front();
        requests.pop_front();
        return 0;
    }
    int send(const odbc_msg& m) override {
        if (fail_send_at && int(sent.size()) + 1 == fail_send_at) {
            errno = EIO;
            return -1;
        }
        sent.push_back({m.op(), m.id(), std::string(reinterpret_cast<const char*>(m.payload()), size_t(m.length()))});
        return 0;
    }
};

// A fake engine: a query "select <n>" has the columns a, b and the array c (occurs n), and
// gives two rows; "big" plans a row of 5000 bytes, "fail" does not compile, "abort" returns
// to the recovery point; "bad row" fails on its second row as a subscript error does; the rows
// of "for update" are never read before they are asked for.
struct fake_engine {
    int open = 0;      // SELECTs planned and not yet released
    int released = 0;
    int freed = 0;
    int rows_left = 0;
    int fetches = 0;   // rows asked of the engine
    unsigned char row[8] = {'r', 'o', 'w', '1', 0, 0, 0, 0};
} engine;

int fake_compile(stmt_rec& s) {
    if (s.text == "fail") {
        set_pending_error("Syntax error");
        return -1;
    }
    if (s.text == "abort") {
        set_pending_error("Field not defined");
        throw odbc_recovery{-1};
    }
    s.query = &engine;
    return 0;
}
int fake_plan(stmt_rec& s) {
    s.select = &engine;
    ++engine.open;
    engine.rows_left = 2;
    return s.text == "big" ? 5000 : 8;
}
int occurs_of(const stmt_rec& s) {
    return s.text.rfind("select ", 0) == 0 ? std::atoi(s.text.c_str() + 7) : 1;
}
void fake_items(const stmt_rec& s, std::vector<sql_output_item>& out) {
    out.push_back({"a-1", 0x0102, 2, 0, 1, 'N', 1, 0});
    out.push_back({"hidden", 4, 4, 2, 1, 'A', 2, 1});  // flag 2 set: not a result column
    out.push_back({"b%", 4, 4, 2, 1, 'A', 0, 1});        // its field entry makes it one
    out.push_back({"c", 1, 1, 6, occurs_of(s), 'A', 1, 0});
}
int fake_fetch(stmt_rec& s, const unsigned char** row, int* length) {
    ++engine.fetches;
    if (s.text == "bad row" && engine.rows_left == 1) {
        set_pending_error("Subscripting error - c[0]");
        trace("%s\n", pending_error);
        iserrno = 0;
        errno = ERANGE;
        throw odbc_recovery{-1};
    }
    if (engine.rows_left == 0) return ODBC_END_OF_DATA;
    engine.row[3] = static_cast<unsigned char>('0' + 3 - engine.rows_left--);
    *row = engine.row;
    *length = 4;
    return 0;
}
void fake_release(stmt_rec& s) {
    if (s.select) {
        --engine.open;
        ++engine.released;
    }
    s.select = nullptr;
}
void fake_free(stmt_rec& s) {
    if (s.query) ++engine.freed;
    s.query = nullptr;
}
int fake_catalog(int op, stmt_rec&, const char*, int) { return op == OP_TABLES ? 5 : 3; }
void fake_catalog_columns(const stmt_rec&, std::vector<odbc_column>& out) { out.push_back({"TABLE_NAME", 30, 30, 0, 'A'}); }
int fake_catalog_fetch(stmt_rec&, unsigned char* row) {
    std::memcpy(row, "items", 5);
    return 5;
}
bool fake_reads_ahead(const stmt_rec& s) { return s.text != "for update"; }

class dispatcher : public ::testing::Test {
protected:
    queue_channel ch;
    void SetUp() override {
        engine = fake_engine{};
        sql_services_install(sql_services_missing());
    }
    void TearDown() override { sql_services_install(sql_services_missing()); }
    void fake() {
        sql_services_install({fake_compile, fake_plan, fake_items, fake_fetch, fake_release, fake_free, fake_catalog,
                              fake_catalog_columns, fake_catalog_fetch, fake_reads_ahead});
    }
    // Runs the queued requests (then the queue's end, a failed receive): the exit code.
    int run() {
        odbc_dispatcher d(ch);
        return d.run();
    }
};

TEST_F(dispatcher, statement_ids_count_up_and_are_not_given_again) {
    for (int i = 0; i < 3; ++i) ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_DROP, 2);
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 2, "select 1");  // the dropped id
    ch.add(OP_DROP, 99);
    ch.add(OP_CLOSE, 99);
    ch.add(OP_PREPARE, 1, "ignored");
    ch.add(OP_FETCH, 2);
    ch.add(OP_COL_INFO, 2);
    ch.add(OP_TABLES, 2, ",,%,");
    ch.add(OP_DISCONNECT, 0);
    ch.add(OP_NEW_STATEMENT, 0);  // never read: the connection ended
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(ch.sent.size(), 13u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ch.sent[i].count, i + 1);
    EXPECT_EQ(ch.sent[3].status, 0);
    EXPECT_EQ(ch.sent[4].count, 4);
    EXPECT_EQ(ch.sent[5].status, -1);
    EXPECT_EQ(ch.sent[5].payload, "Internal error - lost statement");
    for (int i : {6, 7, 8}) EXPECT_EQ(ch.sent[i].status, 0) << i;
    for (int i : {9, 10, 11}) {  // unknown id: only -1 / 0
        EXPECT_EQ(ch.sent[i].status, -1) << i;
        EXPECT_EQ(ch.sent[i].count, 0) << i;
    }
    EXPECT_EQ(ch.sent[12].status, 0);
    EXPECT_EQ(ch.requests.size(), 1u);
}

TEST_F(dispatcher, unsupported_operations_answer_minus_one_and_the_loop_goes_on) {
    for (int op : {0, 1, 11, 13, 19, 20, 300, -5}) ch.add(op, 1);
    ch.add(OP_NEW_STATEMENT, 0);
    EXPECT_EQ(run(), 0);  // a failed receive (the queue's end) ends the loop with 0
    ASSERT_EQ(ch.sent.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ch.sent[i].status, -1) << i;
        EXPECT_EQ(ch.sent[i].count, 0) << i;
    }
    EXPECT_EQ(ch.sent[8].count, 1);
}

TEST_F(dispatcher, without_the_sql_engine_requests_fail_and_never_succeed) {
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 1, "select a from items");
    ch.add(OP_FETCH, 1);
    ch.add(OP_COL_INFO, 1);
    ch.add(OP_TABLES, 1, ",,%,");
    ch.add(OP_FETCH, 1);
    ch.add(OP_EXECUTE, 1, "");
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(ch.sent.size(), 7u);
    EXPECT_EQ(ch.sent[1].status, -1);
    EXPECT_EQ(ch.sent[1].payload, "Internal error");
    EXPECT_EQ(ch.sent[2].status, -1);  // nothing to fetch
    EXPECT_EQ(ch.sent[3].status, 0);   // the closing message only
    EXPECT_EQ(ch.sent[3].count, 0);
    EXPECT_EQ(ch.sent[4].status, -1);
    EXPECT_EQ(ch.sent[4].payload, "Internal error");
    EXPECT_EQ(ch.sent[5].status, -1);
    EXPECT_EQ(ch.sent[6].payload, "No statement passed");
}

TEST_F(dispatcher, a_query_is_described_and_fetched_to_its_end) {
    fake();
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 1, "select 12");
    ch.add(OP_COL_INFO, 1);
    for (int i = 0; i < 4; ++i) ch.add(OP_FETCH, 1);
    EXPECT_EQ(run(), 0);
    // a, b and the twelve elements of c
    EXPECT_EQ(ch.sent[1].status, 0);
    EXPECT_EQ(ch.sent[1].count, 14);
    ASSERT_EQ(ch.sent.size(), 2u + 15 + 4);
    std::vector<std::string> names;
    for (int i = 0; i < 14; ++i) {
        const reply_rec& c = ch.sent[2 + i];
        EXPECT_EQ(c.status, 0);
        EXPECT_EQ(c.count, i + 1);  // column numbers from 1
        names.push_back(c.payload.substr(OCD_NAME));
    }
    EXPECT_EQ(names[0], "a_1");
    EXPECT_EQ(names[1], "b^");
    EXPECT_EQ(names[2], "c#01");
    EXPECT_EQ(names[13], "c#12");
    const std::string& a = ch.sent[2].payload;
    EXPECT_EQ(get_be16(a.data() + OCD_SIZE), 0x0102);
    EXPECT_EQ(get_be16(a.data() + OCD_LENGTH), 2);
    EXPECT_EQ(a[OCD_TYPE], 'N');
    const std::string& c12 = ch.sent[15].payload;
    EXPECT_EQ(get_be16(c12.data() + OCD_OFFSET), 6 + 11);
    EXPECT_EQ(ch.sent[16].count, 0);  // closing message
    EXPECT_EQ(ch.sent[17].payload, "row1");
    EXPECT_EQ(ch.sent[18].payload, "row2");
    for (int i : {19, 20}) {
        EXPECT_EQ(ch.sent[i].status, -1);
        EXPECT_EQ(ch.sent[i].count, ODBC_END_OF_DATA);
    }
}

TEST_F(dispatcher, a_second_execute_releases_the_first_query) {
    fake();
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 1, "select 1");
    ch.add(OP_EXECUTE, 1, "select 2");
    ch.add(OP_EXECUTE, 1, "fail");
    ch.add(OP_FETCH, 1);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ch.sent[2].status, 0);
    EXPECT_EQ(ch.sent[2].count, 4);
    EXPECT_EQ(ch.sent[3].status, -1);
    EXPECT_EQ(ch.sent[3].payload, "Syntax error");
    EXPECT_EQ(ch.sent[4].status, -1);  // the failed Execute left nothing to fetch
    EXPECT_EQ(engine.released, 2);     // each earlier SELECT with its files, before the next compile
    EXPECT_EQ(engine.freed, 2);
    EXPECT_EQ(engine.open, 0);
}

TEST_F(dispatcher, execute_failures_answer_their_text) {
    fake();
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 1, "big");
    ch.add(OP_EXECUTE, 1, "abort");
    ch.add(OP_CLOSE, 1);
    ch.add(OP_DROP, 1);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ch.sent[1].status, -1);
    EXPECT_EQ(ch.sent[1].payload, "Row too large");
    EXPECT_EQ(ch.sent[2].status, -1);
    EXPECT_EQ(ch.sent[2].payload, "Field not defined");  // back from the recovery point
    EXPECT_EQ(request_active, 0);
    EXPECT_EQ(engine.open, 0);
}

TEST_F(dispatcher, only_the_last_catalogue_result_can_be_fetched) {
    fake();
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_TABLES, 1, ",,%,");
    ch.add(OP_FETCH, 1);
    ch.add(OP_EXECUTE, 2, "select 1");
    ch.add(OP_FETCH, 1);
    ch.add(OP_TYPE_INFO, 1, "");
    ch.add(OP_FETCH, 2);  // another statement's query: its own rows
    ch.add(OP_FETCH, 1);
    ch.add(OP_TABLES, 2, ",,%,");
    ch.add(OP_FETCH, 1);  // no longer the catalogue statement: end of data, and the end of 2's result
    ch.add(OP_FETCH, 2);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ch.sent[2].count, 5);
    EXPECT_EQ(ch.sent[3].payload, "items");
    EXPECT_EQ(ch.sent[5].status, -1);
    EXPECT_EQ(ch.sent[5].count, ODBC_END_OF_DATA);
    EXPECT_EQ(ch.sent[6].count, 3);
    EXPECT_EQ(ch.sent[7].payload, "row1");
    EXPECT_EQ(ch.sent[8].payload, "items");
    EXPECT_EQ(ch.sent[9].count, 5);
    EXPECT_EQ(engine.open, 0);  // statement 2's query was released when it took the catalogue
    EXPECT_EQ(ch.sent[10].count, ODBC_END_OF_DATA);
    EXPECT_EQ(ch.sent[11].status, -1);
    EXPECT_EQ(ch.sent[11].count, ODBC_END_OF_DATA);
}

TEST_F(dispatcher, a_failed_send_ends_the_connection) {
    fake();
    for (int i = 0; i < 3; ++i) ch.add(OP_NEW_STATEMENT, 0);
    ch.fail_send_at = 2;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(ch.sent.size(), 1u);
    EXPECT_EQ(ch.requests.size(), 1u);  // the loop did not read on

    // A failed column message ends it too, without the closing message.
    queue_channel c2;
    c2.add(OP_NEW_STATEMENT, 0);
    c2.add(OP_EXECUTE, 1, "select 3");
    c2.add(OP_COL_INFO, 1);
    c2.add(OP_NEW_STATEMENT, 0);
    c2.fail_send_at = 4;
    odbc_dispatcher d(c2);
    EXPECT_EQ(d.run(), -1);
    EXPECT_EQ(c2.sent.size(), 3u);
    EXPECT_EQ(c2.requests.size(), 1u);
}

// The next row is read while the client takes the one before; the client sees the same replies
// and the trace the same lines, in the order of its requests.
TEST_F(dispatcher, the_next_row_is_read_while_the_client_takes_a_row) {
    fake();
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    trace_file = log;
    ch.add(OP_NEW_STATEMENT, 0);
    ch.add(OP_EXECUTE, 1, "bad row");
    ch.add(OP_FETCH, 1);
    ch.add(OP_PREPARE, 1);
    ch.add(OP_FETCH, 1);  // the failed read of the second row
    EXPECT_EQ(run(), 0);
    trace_file = nullptr;
    std::string text(4096, '\0');
    std::rewind(log);
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    ASSERT_EQ(ch.sent.size(), 5u);
    EXPECT_EQ(ch.sent[2].payload, "row1");
    EXPECT_EQ(ch.sent[3].status, 0);
    EXPECT_EQ(ch.sent[4].status, -1);
    EXPECT_EQ(ch.sent[4].count, ERANGE);  // the error numbers as the read left them
    EXPECT_EQ(ch.sent[4].payload, "Subscripting error - c[0]");
    EXPECT_EQ(request_active, 0);
    size_t prepare = text.find("Operation = Prepare"), fetch = text.find("Operation = Fetch", prepare),
           error = text.find("Subscripting error - c[0]\n"), answer = text.find("op=8,st=-1/");
    ASSERT_NE(error, std::string::npos) << text;
    EXPECT_LT(prepare, fetch) << text;
    EXPECT_LT(fetch, error) << text;
    EXPECT_LT(error, answer) << text;
    EXPECT_EQ(text.find("Subscripting", error + 1), std::string::npos) << text;  // once
}

// Whatever else uses the statement's query drops the row read ahead; a locking SELECT reads
// only the rows asked for.
TEST_F(dispatcher, a_row_read_ahead_goes_with_its_query) {
    struct step {
        std::string query;
        int between;         // the request between the two Fetches
        std::string second;  // the second Fetch's row; empty: end of data
        int fetches;         // rows asked of the engine in all
    };
    for (const step& c : std::vector<step>{{"select 1", OP_PREPARE, "row2", 3},
                                           {"select 1", OP_CLOSE, "", 2},
                                           {"select 1", OP_EXECUTE, "row1", 4},
                                           {"select 1", OP_TABLES, "items", 2},
                                           {"for update", OP_PREPARE, "row2", 2}}) {
        SCOPED_TRACE(c.query + " " + operation_name(c.between));
        SetUp();
        fake();
        queue_channel q;
        q.add(OP_NEW_STATEMENT, 0);
        q.add(OP_EXECUTE, 1, c.query);
        q.add(OP_FETCH, 1);
        q.add(c.between, 1, c.between == OP_EXECUTE ? c.query : c.between == OP_TABLES ? ",,%," : "");
        q.add(OP_FETCH, 1);
        {
            odbc_dispatcher d(q);
            EXPECT_EQ(d.run(), 0);
        }
        ASSERT_EQ(q.sent.size(), 5u);
        EXPECT_EQ(q.sent[2].payload, "row1");
        EXPECT_EQ(q.sent[4].payload, c.second);
        EXPECT_EQ(q.sent[4].status, c.second.empty() ? -1 : 0);
        if (c.second.empty()) {
            EXPECT_EQ(q.sent[4].count, ODBC_END_OF_DATA);
        }
        EXPECT_EQ(engine.fetches, c.fetches);
        EXPECT_EQ(engine.open, 0);
    }
}

TEST(odbc_exit, a_pending_error_goes_to_the_message_sink_and_the_process_ends) {
    // No display and nobody to confirm a box: the text goes to standard error, the process ends.
    EXPECT_EXIT(
        {
            set_pending_error("Can't open dictionary file 'd_obj4'");
            odbc_exit(-1);
        },
        ::testing::ExitedWithCode(255), "TALVEX ODBC Error: Can't open dictionary file 'd_obj4'");
    EXPECT_EXIT(
        {
            set_pending_error("");
            std::fprintf(stderr, "nothing else\n");
            odbc_exit(-4);
        },
        ::testing::ExitedWithCode(252), "^nothing else\n$");
}

TEST_F(dispatcher, names_in_the_trace) {
    EXPECT_STREQ(operation_name(OP_DROP), "Drop statement");
    EXPECT_STREQ(operation_name(OP_COL_INFO), "Get Col Info");
    for (int op : {0, 1, 11, 13, 19, 20}) EXPECT_STREQ(operation_name(op), "Unsupported") << op;
}

}  // namespace
