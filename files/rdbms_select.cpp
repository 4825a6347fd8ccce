// A caller's select over the relational driver's tables on the driver's own session: the
// table and column names of the open slots, and the statement run with its values bound and
// each row's columns stored in field forms by the driver's conversions.
#include "files/rdbms_select.h"

#include "files/desc_base.h"
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/rdbms_slot.h"
#include "foundation/iserrno.h"

#include <cstdio>
#include <cstring>

std::string rdbms_table_of(int handle) {
    rdbms_slot* s = rdbms_slot_of(handle);
    if (!s || (s->flags & RS_MISSING)) return {};
    return s->name;
}

std::string rdbms_column_at(int handle, unsigned char* desc, int rec_off) {
    rdbms_slot* s = rdbms_slot_of(handle);
    if (!s) return {};
    desc_base_scope base(desc);
    if (rdbms_row_layout(*s, desc) != 0) return {};
    for (size_t i = 0; i < s->cols.size() && i < s->table.columns.size(); ++i)
        if (s->cols[i].rec_off == rec_off) return s->table.columns[i].name;
    return {};
}

bool rdbms_date_column(uint16_t size, uint16_t type) {
    ora_bind_desc b{};
    ora_col_type(&b, nullptr, size, type);
    return b.type == ORA_DATE;
}

namespace {

// The binds of the values, laid out one after the other in buf.
std::vector<ora_bind_desc> lay_out(const std::vector<rdbms_value>& values, std::vector<unsigned char>& buf,
                                   std::vector<int16_t>& indicators) {
    std::vector<ora_bind_desc> binds(values.size());
    std::vector<int> offsets(values.size());
    int at = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        int n = ora_col_type(&binds[i], &at, values[i].size, values[i].type);
        offsets[i] = at;
        at += n;
    }
    buf.assign(static_cast<size_t>(at) + 1, 0);
    indicators.assign(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        binds[i].data = buf.data() + offsets[i];
        binds[i].indicator = &indicators[i];
    }
    return binds;
}

struct cursor_guard {
    int c;
    ~cursor_guard() { ora_cursor_close(c, 1); }
};

}  // namespace

int rdbms_select_rows(const std::string& sql, const std::vector<rdbms_value>& binds,
                      const std::vector<rdbms_value>& outs, const std::function<void()>& row) {
    if (rdbms_session_open(true) != 0) return -1;
    // A failing statement would end an open transaction on some engines: none is run in one.
    if (rdbms_trans_state != 0) {
        iserrno = ISE_NOT_OPEN;
        return -1;
    }
    int c = rdbms_oneoff_cursor();
    if (c < 0) return -1;
    cursor_guard guard{c};
    std::vector<unsigned char> in_buf, out_buf;
    std::vector<int16_t> in_ind, out_ind;
    std::vector<ora_bind_desc> in = lay_out(binds, in_buf, in_ind);
    std::vector<ora_bind_desc> out = lay_out(outs, out_buf, out_ind);
    for (size_t i = 0; i < binds.size(); ++i) value_to_ora(&in[i], binds[i].at, binds[i].size, binds[i].type, 0);
    if (ora_parse(c, sql.c_str()) != 0 ||
        ora_bind(c, in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), 0) != 0)
        return -1;
    int got = 0;
    if (ora_exec_fetch(c, in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), &got, 1) != 0)
        return -1;
    const int end = ora_error_map(DBE_NO_DATA);
    while (got > 0) {
        for (size_t i = 0; i < outs.size(); ++i) value_from_ora(&out[i], outs[i].at, outs[i].size, outs[i].type, 0);
        row();
        if (ora_fetch(c, out.data(), &got, 1) != 0) {
            if (iserrno == end) return 0;
            return -1;
        }
    }
    return 0;
}

std::string rdbms_likely(const std::string& condition, double share) {
    if (ora_engine() != db_engine::sqlite) return condition;
    char text[32];
    std::snprintf(text, sizeof text, "%g", share);
    return "likelihood(" + condition + ", " + text + ")";
}
