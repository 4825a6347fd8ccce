// The statement table of a connection and the dispatcher that serves its requests one at a
// time until the client disconnects.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "services/tvxdatasrv/channel.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/sql_services.h"

struct stmt_rec {
    int16_t id = 0;
    int16_t kind = -1;       // -1 nothing to fetch, 0 an SQL query, 10 to 18 a catalogue op
    std::string text;        // the SQL text of the last Execute
    void* query = nullptr;   // the compiled query (the SQL services own it)
    void* select = nullptr;  // the planned SELECT
    void* areas = nullptr;   // the query's op table, object info and program area
    int row_length = 0;      // of the planned SELECT
};

// "Operation = %s (%d), Stat ID=%d": the name of an operation in the trace.
const char* operation_name(int op);

// The occurrence suffix of element n (from 1) of an array of `count` occurrences: "#" and n
// zero-padded to as many digits as count has ("#1" .. "#9", "#01" .. "#12", ...).
std::string occurrence_suffix(int n, int count);
// A field name as a column name: at most 30 characters, '-' as '_' and '%' as '^'.
std::string odbc_name_out(const std::string& name);
// The result columns of a planned SELECT's output items, an element of an array one column each.
std::vector<odbc_column> describe_sql_columns(const std::vector<sql_output_item>& items);

class odbc_dispatcher {
public:
    explicit odbc_dispatcher(odbc_channel& channel) : channel_(channel) {}
    ~odbc_dispatcher();
    odbc_dispatcher(const odbc_dispatcher&) = delete;
    odbc_dispatcher& operator=(const odbc_dispatcher&) = delete;

    // Serves requests until Disconnect, a failed receive or a failed send: the exit code (0, or
    // -1 when a reply could not be sent to a client that is still there).
    int run();

    // What a test may look at.
    const std::list<stmt_rec>& statements() const { return statements_; }

private:
    stmt_rec* select_statement(int id);
    void serve(const odbc_msg& request, odbc_msg& reply);
    void execute(stmt_rec& s, const odbc_msg& request, odbc_msg& reply);
    void fetch(stmt_rec& s, odbc_msg& reply);
    bool col_info(stmt_rec& s, odbc_msg& reply);
    void release_query(stmt_rec& s);
    void read_ahead(stmt_rec& s);
    bool send(const odbc_msg& m);

    odbc_channel& channel_;
    std::list<stmt_rec> statements_;  // newest first
    stmt_rec* current_ = nullptr;
    int catalogue_id_ = 0;            // the statement whose catalogue rows may be fetched
    bool catalogue_end_ = false;
    int16_t next_id_ = 0;
    bool connected_ = true;
    bool send_failed_ = false;
    // The row read ahead: once a Fetch's row is sent, the statement's next Fetch is served at
    // once, while the client takes that row, and its reply waits here with what the request
    // would have left (error text and numbers, trace lines) until the client asks for it. Any
    // other use of the statement's query (Close, Drop, Execute, a catalogue op) drops it.
    stmt_rec* read_next_ = nullptr;  // the statement whose next row is read after this reply
    stmt_rec* ahead_ = nullptr;      // the statement whose next Fetch ahead_reply_ answers
    odbc_msg ahead_reply_;
    std::string ahead_trace_;
    char ahead_error_[PENDING_ERROR_SIZE] = {};
    int ahead_iserrno_ = 0, ahead_errno_ = 0;
};
