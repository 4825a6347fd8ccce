/*
 * Serves the client's requests one at a time: run receives a message, serve picks the work by op,
 * and run sends the reply. A statement's kind steers what Fetch and Col Info do: 0 is an SQL
 * query, a positive value is the op of a catalogue result, and -1 is neither. SQL work goes
 * through the sql_calls entries, whose error texts arrive in pending_error. After a fetched row
 * has been sent, the next one may be read ahead into a single stored reply, so code that ends a
 * query must also drop that reply. A failed send is remembered and stops the loop.
 */
#include "services/tvxdatasrv/dispatcher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "services/tvxdatasrv/server.h"

const char* operation_name(int op) {
    switch (op) {
        case OP_DISCONNECT: return "Disconnect";
        case OP_NEW_STATEMENT: return "New Statement";
        case OP_CLOSE: return "Close";
        case OP_DROP: return "Drop statement";
        case OP_PREPARE: return "Prepare";
        case OP_EXECUTE: return "Execute";
        case OP_FETCH: return "Fetch";
        case OP_COL_INFO: return "Get Col Info";
        case OP_TABLES: return "Tables";
        case OP_COLUMNS: return "Columns";
        case OP_SPEC_COLUMNS: return "Spec Columns";
        case OP_STATISTICS: return "Statistics";
        case OP_PRIMARY_KEYS: return "Primary keys";
        case OP_FOREIGN_KEYS: return "Foreign keys";
        case OP_TYPE_INFO: return "Type Info";
        default: return "Unsupported";
    }
}

// The width follows the count, so the names of one item are equally long: occurrence 3 of 12 gives
// "#03", and 3 of 9 gives "#3".
std::string occurrence_suffix(int n, int count) {
    char s[16];
    int digits = count < 10 ? 1 : count < 100 ? 2 : count < 1000 ? 3 : 4;
    std::snprintf(s, sizeof s, "#%0*d", digits, n);
    return s;
}

// The cut to 30 characters comes before any occurrence suffix is added, so a full name with a
// suffix can be longer than 30. "CUST-NO" becomes "CUST_NO".
std::string odbc_name_out(const std::string& name) {
    std::string s = name.substr(0, 30);
    for (char& c : s) {
        if (c == '-') c = '_';
        else if (c == '%') c = '^';
    }
    return s;
}

std::vector<odbc_column> describe_sql_columns(const std::vector<sql_output_item>& items) {
    std::vector<odbc_column> out;
    for (const auto& item : items) {
        // Bit 1 of the item's own flags includes it outright; bit 2 excludes it if bit 1 is clear;
        // with neither set, bit 1 of the entry's flags decides.
        bool result = (item.item_flags & 1) || (!(item.item_flags & 2) && (item.entry_flags & 1));
        if (!result) continue;
        int occurs = item.occurs > 0 ? item.occurs : 1;
        for (int i = 0; i < occurs; ++i) {
            odbc_column c;
            c.name = odbc_name_out(item.name) + (occurs > 1 ? occurrence_suffix(i + 1, occurs) : "");
            c.size_word = item.size_word;
            c.length = item.element_length;
            // Each occurrence becomes a column of its own. With row offset 20, element length 4
            // and 3 occurrences, the offsets are 20, 24 and 28.
            c.offset = item.row_offset + i * item.element_length;
            c.type = item.type;
            out.push_back(c);
        }
    }
    return out;
}

namespace {

bool is_catalogue_op(int op) {
    // The range test relies on the op numbers from OP_SPEC_COLUMNS to OP_TYPE_INFO belonging to
    // catalogue requests only; a new op numbered between them would be taken for one.
    return op == OP_TABLES || op == OP_COLUMNS || (op >= OP_SPEC_COLUMNS && op <= OP_TYPE_INFO);
}

// The column message: the descriptor of one column, counted from 1.
void column_message(odbc_msg& m, const odbc_column& c, int number) {
    unsigned char* p = m.payload();
    put_be16(p + OCD_SIZE, c.size_word);
    put_be16(p + OCD_LENGTH, c.length);
    put_be16(p + OCD_OFFSET, c.offset);
    p[OCD_TYPE] = static_cast<unsigned char>(c.type);
    size_t n = c.name.size();
    // The name takes what room is left after the fixed fields and is cut to fit. It has no
    // terminator in the message: its length is the payload length less OCD_NAME.
    if (n > size_t(OM_PAYLOAD_MAX - OCD_NAME)) n = size_t(OM_PAYLOAD_MAX - OCD_NAME);
    std::memcpy(p + OCD_NAME, c.name.data(), n);
    set_msg_header(m, 0, number, p, int(OCD_NAME + n));
}

// Copies an error text (shorter than PENDING_ERROR_SIZE) with its terminator.
void copy_text(char* to, const char* from) {
    if (!from[0]) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, from, std::strlen(from) + 1);
}

// The status of a failed allocation: the system error number, or -1.
int alloc_status() { return errno ? errno : -1; }

}  // namespace

// Queries still open when the server ends are released here, so their files are closed even if the
// client never sent Close or Drop.
odbc_dispatcher::~odbc_dispatcher() {
    for (auto& s : statements_) {
        release_query(s);
        sql_calls.free_query(s);
    }
}

stmt_rec* odbc_dispatcher::select_statement(int id) {
    // Repeated requests for one statement skip the search. The pointer is only good while the
    // statement is in the list, so Drop clears current_ before removing it.
    if (current_ && current_->id == id) return current_;
    current_ = nullptr;
    for (auto& s : statements_)
        if (s.id == id) current_ = &s;
    return current_;
}

bool odbc_dispatcher::send(const odbc_msg& m) {
    // After the first failure nothing more is written to the channel, and run ends its loop.
    if (send_failed_) return false;
    if (channel_.send(m) == 0) return true;
    // Kept at once, since the calls that follow may change errno.
    int e = errno;
    trace("write_msg errno=%d\n", e);
    if (!channel_.peer_gone()) std::fprintf(stderr, "tvxdatasrv: a reply could not be sent (errno=%d)\n", e);
    send_failed_ = true;
    return false;
}

// Frees the SELECT and closes the files of the statement's query, as Close does.
void odbc_dispatcher::release_query(stmt_rec& s) {
    // A row read ahead belongs to the query being released; left in place, it would be handed out
    // by the first Fetch of the statement's next query.
    if (ahead_ == &s) ahead_ = nullptr;
    // Only an SQL statement has anything to release; a catalogue result or a closed statement just
    // has its fields reset.
    if (s.kind == 0 && (s.select || s.query)) sql_calls.release(s);
    s.select = nullptr;
    s.row_length = 0;
}

int odbc_dispatcher::run() {
    trace("Starting ODBC server mode\n");
    odbc_msg request, reply;
    while (connected_) {
        if (channel_.receive(request) != 0) {
            trace("read_head errno=%d\n", errno);
            break;
        }
        if (trace_file)
            trace("Operation = %s (%d), Stat ID=%d\n", operation_name(request.op()), request.op(), request.id());
        // The reply starts out as success, so the cases of serve that return without touching it,
        // such as Close for an unknown id, answer with status 0.
        set_msg_header(reply, 0, 0, nullptr, 0);
        serve(request, reply);
        if (trace_file) trace("op=%d,st=%d/%d\n", request.op(), reply.op(), reply.id());
        // Col Info sends messages of its own inside serve, so a send may have failed before the
        // final reply is due.
        if (send_failed_ || !send(reply)) break;
        // The read ahead starts once the reply is out, so the client does not wait for it and can
        // work on its row meanwhile.
        if (read_next_) {
            stmt_rec* s = read_next_;
            read_next_ = nullptr;
            read_ahead(*s);
        }
    }
    trace("Server loop terminated (connected=%d)\n", connected_ ? 1 : 0);
    // Disconnect, a failed receive and a vanished client all return 0; only a failed send to a
    // client still present returns -1.
    if (send_failed_ && !channel_.peer_gone()) return -1;
    return 0;
}

void odbc_dispatcher::serve(const odbc_msg& request, odbc_msg& reply) {
    int op = request.op(), id = request.id();
    switch (op) {
        case OP_DISCONNECT:
            connected_ = false;
            return;
        case OP_NEW_STATEMENT: {
            // Ids count up from 1; after a wrap, ids still in use are passed over.
            int16_t next = next_id_;
            for (int tries = 0; tries < 65536; ++tries) {
                // After 32767 comes 1, or 2 if 1 is still in use. Id 0 is not given out, which
                // leaves it free to mean "no owner" in catalogue_id_.
                next = next == INT16_MAX ? 1 : int16_t(next + 1);
                bool used = false;
                for (auto& s : statements_) used = used || s.id == next;
                if (!used) break;
            }
            try {
                errno = 0;
                statements_.emplace_front();
            } catch (const std::bad_alloc&) {
                set_msg_header(reply, alloc_status(), 0, nullptr, 0);
                return;
            }
            // Stored only after the allocation has succeeded, so a failed request uses up no id.
            next_id_ = next;
            statements_.front().id = next;
            set_msg_header(reply, 0, next, nullptr, 0);
            return;
        }
        case OP_CLOSE: {
            stmt_rec* s = select_statement(id);
            if (!s) return;
            release_query(*s);
            // The statement stays in the list under its id and can be executed again; until then a
            // Fetch on it gets end of data.
            s->kind = -1;
            current_ = nullptr;
            return;
        }
        case OP_DROP: {
            stmt_rec* s = select_statement(id);
            if (!s) return;
            release_query(*s);
            sql_calls.free_query(*s);
            // Clears the owner of the catalogue result along with the statement, so the id cannot
            // count as owner if it is given out again.
            if (catalogue_id_ == s->id) catalogue_id_ = 0;
            current_ = nullptr;
            statements_.remove_if([s](const stmt_rec& r) { return &r == s; });
            return;
        }
        // Prepare does no work and answers success; the statement text comes with Execute, which
        // compiles it.
        case OP_PREPARE:
            return;
        case OP_EXECUTE: {
            stmt_rec* s = select_statement(id);
            if (!s) {
                set_msg_text(reply, -1, 0, "Internal error - lost statement");
                return;
            }
            execute(*s, request, reply);
            return;
        }
        case OP_FETCH:
        case OP_COL_INFO: {
            stmt_rec* s = select_statement(id);
            if (!s) {
                set_msg_header(reply, -1, 0, nullptr, 0);
                return;
            }
            if (op == OP_FETCH) {
                fetch(*s, reply);
                // one row read ahead at a time: another statement's stays until it is asked for
                if (s->kind == 0 && reply.op() == 0 && !ahead_ && sql_calls.reads_ahead(*s)) read_next_ = s;
            } else
                col_info(*s, reply);
            return;
        }
        default:
            break;
    }
    if (!is_catalogue_op(op)) {
        set_msg_header(reply, -1, 0, nullptr, 0);
        return;
    }
    stmt_rec* s = select_statement(id);
    if (!s) {
        set_msg_header(reply, -1, 0, nullptr, 0);
        return;
    }
    // The statement's own query, if any, is released before it holds a catalogue result.
    release_query(*s);
    // Ownership of the one catalogue result moves to this statement. If another statement held it,
    // that one's next Fetch gets end of data.
    catalogue_id_ = s->id;
    catalogue_end_ = false;
    pending_error[0] = 0;
    int columns = sql_calls.catalog_setup(op, *s, request.text(), request.length());
    if (columns < 0) {
        catalogue_id_ = 0;
        s->kind = -1;
        set_msg_text(reply, -1, 0, pending_error);
        return;
    }
    // The op itself is kept as the kind; being positive, it sends later Fetch and Col Info
    // requests to the catalogue entries.
    s->kind = int16_t(op);
    set_msg_header(reply, 0, columns, nullptr, 0);
}

void odbc_dispatcher::execute(stmt_rec& s, const odbc_msg& request, odbc_msg& reply) {
    catalogue_id_ = 0;  // no catalogue rows can be fetched after an Execute
    // This check and the copy of the text come before any release, so a request that fails here
    // leaves an SQL query already open on the statement as it was.
    if (request.length() <= 0) {
        set_msg_text(reply, -1, 0, "No statement passed");
        return;
    }
    try {
        errno = 0;
        s.text.assign(request.text(), size_t(request.length()));
    } catch (const std::bad_alloc&) {
        int e = errno;
        if (e) set_msg_header(reply, e, 0, nullptr, 0);
        else set_msg_text(reply, -1, 0, "memory allocation error");
        return;
    }
    // A query still open on the statement is released, with its files, before the new one.
    release_query(s);
    sql_calls.free_query(s);
    s.query = nullptr;
    s.areas = nullptr;
    s.kind = 0;
    trace("query='%s'\n", s.text.c_str());

    int status = 0;
    pending_error[0] = 0;
    try {
        // The flag is up only around calls that may end in odbc_recovery, and it is lowered after
        // the try block on both paths.
        request_active = 1;
        status = sql_calls.compile(s) == 0 ? 0 : -1;
    } catch (const odbc_recovery&) {
        status = -1;
    }
    request_active = 0;
    trace("query status=%d %s\n", status, pending_error);
    if (status == 0) {
        try {
            request_active = 1;
            int row = sql_calls.plan(s);
            if (row < 0 || !s.select) {
                if (!pending_error[0]) set_pending_error("Internal error");
                status = -1;
            } else if (row > OM_PAYLOAD_MAX) {
                // A row has to fit in one message; a length of exactly OM_PAYLOAD_MAX still
                // passes.
                set_pending_error("Row too large");
                status = -1;
            } else {
                s.row_length = row;
            }
        } catch (const odbc_recovery&) {
            status = -1;
        }
        request_active = 0;
        if (status != 0) {
            trace("start query status=%d %s\n", status, pending_error);
            // Closes what the failed start had opened and leaves select null, by which fetch later
            // recognises the failed Execute.
            release_query(s);
        }
    }
    if (status != 0) {
        set_msg_text(reply, -1, 0, pending_error);
        return;
    }
    std::vector<sql_output_item> items;
    sql_calls.output_items(s, items);
    // The count includes each occurrence separately, so it equals the number of column messages
    // that Col Info will send.
    set_msg_header(reply, 0, int(describe_sql_columns(items).size()), nullptr, 0);
}

// Serves the statement's next Fetch now, into ahead_reply_. The client's next request finds the
// error text, the error numbers and the trace as they were; the Fetch that takes the row gets
// them as the read left them.
void odbc_dispatcher::read_ahead(stmt_rec& s) {
    char error[PENDING_ERROR_SIZE];
    bool had_error = pending_error[0] != 0;
    if (had_error) copy_text(error, pending_error);
    int saved_iserrno = iserrno, saved_errno = errno;
    ahead_trace_.clear();
    // Trace output of the early read is collected in ahead_trace_ and written when the client
    // actually asks for the row, which keeps the trace in request order.
    trace_hold(&ahead_trace_);
    fetch(s, ahead_reply_);
    trace_hold(nullptr);
    copy_text(ahead_error_, pending_error);
    ahead_iserrno_ = iserrno;
    ahead_errno_ = errno;
    // Set only after the fetch. Set earlier, it would make fetch take the stored-row branch and
    // return the old contents of ahead_reply_.
    ahead_ = &s;
    copy_text(pending_error, had_error ? error : "");
    iserrno = saved_iserrno;
    errno = saved_errno;
}

void odbc_dispatcher::fetch(stmt_rec& s, odbc_msg& reply) {
    if (ahead_ == &s) {  // the row read ahead
        // Cleared first, so the stored reply is used once. It may also hold an error or the end of
        // the data, which the client thus sees at the Fetch where it belongs.
        ahead_ = nullptr;
        if (!ahead_trace_.empty()) trace_text(ahead_trace_);
        copy_text(pending_error, ahead_error_);
        iserrno = ahead_iserrno_;
        errno = ahead_errno_;
        // Copies the header, the payload and the one byte after it, not the whole buffer.
        std::memcpy(reply.bytes, ahead_reply_.bytes, size_t(OM_PAYLOAD + ahead_reply_.length() + 1));
        return;
    }
    if (s.kind == 0) {
        if (!s.select) {  // the last Execute failed: nothing to fetch
            set_msg_header(reply, -1, 0, nullptr, 0);
            return;
        }
        const unsigned char* row = nullptr;
        int length = 0, error = 0;
        pending_error[0] = 0;
        try {
            request_active = 1;
            error = sql_calls.fetch(s, &row, &length);
        } catch (const odbc_recovery&) {
            // The count carries the global error number, else the system's.
            error = iserrno ? iserrno : errno ? errno : -1;
        }
        request_active = 0;
        // An empty SQL row is accepted, but a missing row or one too long for the message becomes
        // error -1 even though the call reported none.
        if (error == 0 && row && length >= 0 && length <= OM_PAYLOAD_MAX) {
            set_msg_header(reply, 0, 0, row, length);
            return;
        }
        if (error == 0) error = -1;
        set_msg_text(reply, -1, error, pending_error);
        return;
    }
    if (s.kind > 0 && s.id == catalogue_id_ && !catalogue_end_) {
        // The row is built directly in the reply's payload, so the header is set afterwards, when
        // the length is known.
        int length = sql_calls.catalog_fetch(s, reply.payload());
        if (length > 0 && length <= OM_PAYLOAD_MAX) {
            set_msg_header(reply, 0, 0, reply.payload(), length);
            return;
        }
    }
    // Once the end is reached, further fetches get the same answer without calling catalog_fetch
    // again, until a new catalogue request resets the flag.
    catalogue_end_ = true;
    set_msg_header(reply, -1, ODBC_END_OF_DATA, nullptr, 0);
}

bool odbc_dispatcher::col_info(stmt_rec& s, odbc_msg& reply) {
    std::vector<odbc_column> columns;
    if (s.kind == 0 && s.select) {
        std::vector<sql_output_item> items;
        sql_calls.output_items(s, items);
        columns = describe_sql_columns(items);
    } else if (s.kind > 0) {
        sql_calls.catalog_columns(s, columns);
    }
    odbc_msg m;
    int number = 0;
    for (const auto& c : columns) {
        // Column messages carry numbers from 1 in the id field; the closing reply, which run
        // sends, carries 0 there. A statement with no result gets the closing reply alone.
        column_message(m, c, ++number);
        if (!send(m)) return false;
    }
    set_msg_header(reply, 0, 0, nullptr, 0);
    return true;
}
