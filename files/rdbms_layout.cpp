// The row layout of a table slot: the table's shape from the object's descriptor, the row
// buffer with its binds, record and row conversions, and the growth of the row array.
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "files/ora_session.h"
#include "files/ora_types.h"
#include "files/rdbms_slot.h"
#include "foundation/expr_stack.h"
#include "foundation/iserrno.h"
#include "foundation/value.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {


const char* text_at(uint32_t off) {
    return off ? reinterpret_cast<const char*>(op_table_base + off) : nullptr;
}

// The column name of one occurrence (0: the desc$ column's base name of a repeated field). A
// dictionary field is named by its number in the dictionary, so that its column is the same
// whichever of the table's fields a program uses; only a field without one is named by its
// position among the members.
std::string column_of(uint32_t fld, int position, int occurrence) {
    sql_field_ref ref;
    ref.column = text_at(get_be24(table_at(fld) + FD_COLUMN));
    if (static_cast<uint16_t>(get_be16(table_at(fld) + FD_DICT)) < DICT_LOCAL)
        ref.field_number = static_cast<uint16_t>(get_be16(table_at(fld) + FD_DICT_ID));
    ref.position = position;
    ref.occurs = field_record_occurs(table_at(fld));
    return sql_column_name(ref, occurrence);
}

int align_up(int v, int a) { return (v + a - 1) / a * a; }

}  // namespace

uint32_t rdbms_key_def(const unsigned char* desc, int key_no) {
    for (uint32_t kd = get_be24(desc + OBJ_KEYS); kd; kd = get_be24(table_at(kd) + KEY_NEXT))
        if (table_at(kd)[KEY_NUMBER] == key_no) return kd;
    return 0;
}

std::vector<ora_bind_desc> rdbms_slot::binds(int r, bool with_rowid) {
    std::vector<ora_bind_desc> out;
    out.reserve(cols.size() + descs.size() + 1);
    unsigned char* p = row(r);
    auto* ind = reinterpret_cast<int16_t*>(p + ind_at);
    int i = 0;
    for (auto* list : {&cols, &descs})
        for (auto& c : *list) {
            ora_bind_desc b = c.bind;
            b.data = p + c.row_off;
            b.indicator = ind + i++;
            out.push_back(b);
        }
    if (with_rowid && !(flags & RS_NO_ROWID))
        out.push_back({ORA_TEXT, PB_SIZE, p + rowid_at, ind + i});
    return out;
}

int rdbms_row_layout(rdbms_slot& s, const unsigned char* desc) {
    if (s.laid_out) return 0;
    try {
        s.cols.clear();
        s.descs.clear();
        s.keys.clear();
        s.table = sql_table{};
        s.table.name = s.name;
        s.table.has_rowid = !(s.flags & RS_NO_ROWID);
        int data = 0, position = 0;
        auto add = [&](std::vector<rdbms_col>& list, uint32_t fld, int rec_off) {
            rdbms_col c;
            c.fld = fld;
            c.rec_off = rec_off;
            c.size = get_be16(table_at(fld) + FD_SIZEWORD);
            c.type = table_at(fld)[FD_TYPE];
            int n = ora_col_type(&c.bind, &data, c.size, c.type, &list == &s.descs);
            c.row_off = data;
            data += n;
            list.push_back(c);
        };
        for (uint32_t m = get_be24(desc + OBJ_MEMBERS); m; m = get_be24(table_at(m) + RECF_NEXT_OBJ)) {
            uint32_t fld = get_be24(table_at(m) + RECF_FIELD);
            int off = get_be16(table_at(m) + RECF_POS);
            int occurs = field_record_occurs(table_at(fld));
            int elem = get_be16(table_at(fld) + FD_ELEMENT);
            ++position;
            for (int o = 1; o <= occurs; ++o) {
                add(s.cols, fld, off + (o - 1) * elem);
                s.table.columns.push_back({column_of(fld, position, o), s.cols.back().size,
                                           s.cols.back().type});
            }
        }
        // The object's keys, and the descending parts of the keys before the first
        // conditional one.
        bool conditional_seen = false;
        for (uint32_t kd = get_be24(desc + OBJ_KEYS); kd; kd = get_be24(table_at(kd) + KEY_NEXT)) {
            sql_key key;
            key.number = table_at(kd)[KEY_NUMBER];
            key.unique = get_be16(table_at(kd) + KEY_FLAGS) & KEYF_UNIQUE;
            if (get_be16(table_at(kd) + KEY_FLAGS) & KEYF_DB_ONLY) conditional_seen = true;
            for (uint32_t kp = get_be24(table_at(kd) + KEY_PARTS); kp; kp = get_be24(table_at(kp) + KPART_NEXT)) {
                uint32_t fld = get_be24(table_at(kp) + KPART_FIELD);
                bool descending = get_be16(table_at(kp) + KPART_FLAGS) & 1;
                int pos = 0, rec_off = -1;
                for (uint32_t m = get_be24(desc + OBJ_MEMBERS); m; m = get_be24(table_at(m) + RECF_NEXT_OBJ)) {
                    ++pos;
                    if (get_be24(table_at(m) + RECF_FIELD) == fld) {
                        rec_off = get_be16(table_at(m) + RECF_POS);
                        break;
                    }
                }
                int occurs = get_be16(table_at(fld) + FD_OCCURS);
                key.parts.push_back({column_of(fld, pos, descending && occurs >= 2 ? 0 : 1),
                                     descending});
                if (descending && !conditional_seen && rec_off >= 0) {
                    bool have = false;
                    for (auto& d : s.descs) have = have || d.fld == fld;
                    if (!have) {
                        add(s.descs, fld, rec_off);
                        s.table.desc_cols.push_back({key.parts.back().column, s.descs.back().size,
                                                     s.descs.back().type});
                    }
                }
            }
            s.keys.push_back(key);
        }
        // the plan of reads straight into the record, where every field column has one
        s.direct.clear();
        bool direct = s.descs.empty();
        for (size_t i = 0; direct && i < s.cols.size(); ++i) {
            const rdbms_col& c = s.cols[i];
            db_direct d;
            d.pos = static_cast<int>(i) + 1;
            d.offset = c.rec_off;
            d.is_signed = fld_is_signed(c.size);
            int digits = fld_integers(c.size) + fld_decimals(c.size);
            int bytes = digits <= 4 ? 2 : digits <= 8 ? 4 : digits <= 13 ? 6 : 8;
            bool binary = (c.size & FLD_NUMBER) == FLD_BINARY && fld_size_bytes(c.size) == bytes;
            if (c.bind.type == ORA_NUMBER && binary) {
                d.kind = DBD_SCALED;
                d.size = bytes;
                d.scale = fld_decimals(c.size);
            } else if (c.bind.type == ORA_INTEGER && binary && fld_decimals(c.size) == 0) {
                d.kind = DBD_INTEGER;
                d.size = bytes;
                d.digits = fld_integers(c.size);
            } else if (c.bind.type == ORA_VARNUM && (c.size & FLD_NUMBER) == FLD_DECIMAL) {
                d.kind = DBD_PARTS;
                d.size = fld_size_bytes(c.size);
                d.scale = fld_decimals(c.size);  // a real is split at the field's decimals first
                d.parts_out = ora_parts_to_decimal;
                d.form = c.size;
            } else if (c.bind.type == ORA_VARCHAR && !fld_is_number(c.size)) {
                // as ora_varchar_to_text stores it
                d.kind = DBD_TEXT;
                d.size = c.size;
                d.trim = c.type == 'S' ? ' ' : '\0';
                d.pad = c.type == 'S' ? '\0' : ' ';
            } else {
                direct = false;
            }
            s.direct.push_back(d);
        }
        if (!direct) s.direct.clear();
        data = align_up(data, 4);
        s.rowid_at = data;
        s.col_count = static_cast<int>(s.cols.size() + s.descs.size()) +
                      ((s.flags & RS_NO_ROWID) ? 0 : 1);
        s.ind_at = data + ((s.flags & RS_NO_ROWID) ? 0 : PB_SIZE);
        s.row_len = align_up(s.ind_at + 2 * s.col_count, 8);
        s.rows.assign(static_cast<size_t>(s.array_size) * s.row_len, 0);
    } catch (const std::bad_alloc&) {
        s.cols.clear();
        s.descs.clear();
        s.rows.clear();
        iserrno = ENOMEM;
        return -1;
    }
    s.laid_out = true;
    return 0;
}

void rdbms_record_to_row(rdbms_slot& s, const unsigned char* record, int r) {
    unsigned char* p = s.row(r);
    auto* ind = reinterpret_cast<int16_t*>(p + s.ind_at);
    int i = 0;
    for (auto& c : s.cols) {
        ora_bind_desc b = c.bind;
        b.data = p + c.row_off;
        value_to_ora(&b, record + c.rec_off, c.size, c.type, 0);
        ind[i++] = 0;
    }
    for (auto& c : s.descs) {
        ora_bind_desc b = c.bind;
        b.data = p + c.row_off;
        value_to_ora(&b, record + c.rec_off, c.size, c.type, 0);
        value_invert(&b, c.size, 0);
        ind[i++] = 0;
    }
}

void rdbms_row_to_record(rdbms_slot& s, unsigned char* record, int r) {
    unsigned char* p = s.row(r);
    auto* ind = reinterpret_cast<int16_t*>(p + s.ind_at);
    expr_stack.top = -1;  // as value_from_ora leaves it
    for (auto& c : s.cols) {
        if (*ind++ < 0) {
            // null: a numeric field gets 0, a text field blanks
            ora_bind_desc b = c.bind;
            b.data = p + c.row_off;
            b.indicator = ind - 1;
            value_from_ora(&b, record + c.rec_off, c.size, c.type, 0);
            continue;
        }
        // numbers held in parts go straight into their binary fields, VARCHARs into text fields
        if (c.bind.type == ORA_NUMBER &&
            ora_number_to_binary(p + c.row_off, c.size, record + c.rec_off))
            continue;
        if (c.bind.type == ORA_VARCHAR && !fld_is_number(c.size)) {
            ora_varchar_to_text(p + c.row_off, c.bind.size, record + c.rec_off, c.size, c.type);
            continue;
        }
        ora_bind_desc b = c.bind;
        b.data = p + c.row_off;
        value_from_ora(&b, record + c.rec_off, c.size, c.type, 0);
    }
}

bool rdbms_lazy_rows = false;

void rdbms_complete_row(rdbms_slot& s) {
    if (s.lazy_cursor < 0) return;
    ora_complete_row(s.lazy_cursor);
    s.lazy_cursor = -1;
}

void rdbms_complete_rows() {
    if (!rdbms_lazy_rows) return;
    for (auto& s : rdbms_slots) rdbms_complete_row(s);
    rdbms_lazy_rows = false;
}

void rdbms_array_grow(rdbms_slot& s) {
    if (s.array_size >= rdbms_array_max || s.row_len <= 0) return;
    rdbms_complete_row(s);  // while the row buffer its defines point at is there
    int n = s.array_size < 10 ? 10 : s.array_size * 2;
    if (n > rdbms_array_max) n = rdbms_array_max;
    if (n * s.row_len > 32000) {
        n = 32000 / s.row_len;
        if (n <= s.array_size) return;
    }
    try {
        s.rows.resize(static_cast<size_t>(n) * s.row_len, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    s.array_size = n;
    for (auto& c : s.cursors) c.bits |= RC_REBIND;
}
