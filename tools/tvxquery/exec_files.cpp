// The files of a query run: the sort stage over the query's sort file, the output layout, the
// objects opened and closed, and the work files of the sub-queries.
#include "tools/tvxquery/exec_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "records/dict_object.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/iserrno.h"
#include "screen/collate.h"
#include "foundation/expr_stack.h"
#include "foundation/extsort.h"
#include "foundation/tempfile.h"
#include "foundation/hooks.h"
#include "foundation/value.h"
#include "frontend/expr.h"
#include "tools/tvxquery/messages.h"

namespace query_exec {

// The sort stage: the rows wait in the query's sort file (whole output records); the external
// sort orders their numbers by the ORDER BY keys, and the rows are read back in that order and
// passed on to the output stage.
query_header* sorting = nullptr;  // the query whose rows are being sorted (the sort's callbacks)

[[noreturn]] void sort_file_error(int message, const query_header* h, int error) {
    fatal_error("%s '%s' (%s=%d)", msg_text(message), h->sort_file_name ? h->sort_file_name : "", msg_text(QM_ERRNO),
                error);
}

// A work file the run cannot go on without: its descriptor, with its name kept in *saved; one
// that cannot be made ends the run.
int16_t needed_work_file(const char* prefix, char** saved) {
    std::string name;
    int fd = make_work_file(prefix, name);
    if (fd < 0) fatal_error("%s '%s' (%s=%d)", msg_text(QM_CANT_CREATE), temp_dir(), msg_text(QM_ERRNO), errno);
    *saved = query_strsave(name.c_str());
    return static_cast<int16_t>(fd);
}

// Prepares the query's sort file: made on first use, emptied when the query runs again.
void prepare_sort_file(query_header* h) {
    if (h->sort_fd >= 0) {
        if (::ftruncate(h->sort_fd, 0) != 0) sort_file_error(QM_ERROR_WRITING, h, errno);
        return;
    }
    h->sort_fd = needed_work_file("SS", &h->sort_file_name);
}

void write_sort_row(query_header* h) {
    if (h->sort_fd < 0) prepare_sort_file(h);
    size_t size = static_cast<size_t>(h->full_size);
    off_t at = static_cast<off_t>(h->h_numrecs) * static_cast<off_t>(size);
    if (::pwrite(h->sort_fd, h->h_outbuf, size, at) != static_cast<ssize_t>(size))
        sort_file_error(QM_ERROR_WRITING, h, errno);
}

// Row n of the sort file into the output record.
void read_sort_row(query_header* h, int n) {
    size_t size = static_cast<size_t>(h->full_size);
    off_t at = static_cast<off_t>(n) * static_cast<off_t>(size);
    if (::lseek(h->sort_fd, at, SEEK_SET) != at) sort_file_error(QM_ERROR_SEEKING, h, errno);
    ssize_t got = ::read(h->sort_fd, h->h_outbuf, size);
    if (got != static_cast<ssize_t>(size)) sort_file_error(QM_ERROR_READING, h, got < 0 ? errno : 0);
}

int sort_key_size(const query_header* h) {
    int n = 0;
    for (const field_list* l = h->order_list; l; l = l->fl_next) n += l->fl_field->element_length;
    return n;
}

int sort_fetch(int rec, char* key) {
    query_header* h = sorting;
    if (rec >= h->h_numrecs) return 0;
    read_sort_row(h, rec);
    return sort_key_of(h, h->h_outbuf, key);
}

int sort_compare(const char* a, const char* b) { return compare_sort_keys(sorting, a, b); }

int sort_key_of(const query_header* h, const unsigned char* row, char* key) {
    int at = 0;
    for (const field_list* l = h->order_list; l; l = l->fl_next) {
        const query_field* f = l->fl_field;
        std::memcpy(key + at, row + f->output_offset, static_cast<size_t>(f->element_length));
        at += f->element_length;
    }
    return at;
}

int compare_sort_keys(const query_header* h, const char* a, const char* b) {
    int at = 0;
    for (const field_list* l = h->order_list; l; l = l->fl_next) {
        const query_field* f = l->fl_field;
        const char* x = a + at;
        const char* y = b + at;
        at += f->element_length;
        int c;
        if (size_is_numeric(f->size_word)) {
            double dx, dy;
            fld_to_double(x, f->size_word, &dx);
            fld_to_double(y, f->size_word, &dy);
            c = value_compare(&dx, &dy, FLD_STACK_NUMBER, FLD_STACK_NUMBER);
        } else {
            c = str_collate_cmp(x, y, f->element_length, f->element_length);
        }
        if (c != 0) return (f->f_flags & QF_DESCENDING) ? -c : c;
    }
    return 0;
}

void remove_sort_file(query_header* h) {
    if (h->sort_fd < 0) return;
    ::close(h->sort_fd);
    h->sort_fd = -1;
    if (h->sort_file_name) ::unlink(h->sort_file_name);
}

void sort_stage(query_header* h) {
    int count = h->h_numrecs;
    sorting = h;
    sort_file(sort_key_size(h), count, sort_fetch, sort_compare);
    h->sorted_by = h->order_list;
    h->order_list = nullptr;
    h->h_numrecs = 0;
    int passed = 0;
    for (int n; (n = sort_next()) >= 0; ++passed) {
        read_sort_row(h, n);
        process_records(h);
    }
    sort_cleanup();
    sorting = nullptr;
    remove_sort_file(h);
    if (passed != count) fatal_error("%s", msg_text(QM_SORT_MISMATCH));
}

// Output offsets: the output columns first (the extraction layout for the main query), then
// the hidden columns and every other field the output record needs.
void lay_out(query_header* h) {
    int offset = 0;
    std::set<query_field*> placed;
    if (!h->parent && (h->h_flags & QH_SELECT) && !(h->h_flags & QH_INSERT)) {
        extract_layout layout;
        extraction_layout(h, layout, XF_MAX_RECORD_LENGTH);
        offset = h->h_xtrsize;
        for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) placed.insert(f);
    } else {
        for (query_field* f = h->h_selected; f && (f->f_flags & QF_OUTPUT); f = f->f_selected) {
            f->output_offset = static_cast<int16_t>(offset);
            offset += f->occurs * f->element_length;
            placed.insert(f);
        }
        h->h_xtrsize = static_cast<int16_t>(offset);
    }
    auto place = [&](query_field* f) {
        if (placed.count(f)) return;
        placed.insert(f);
        f->output_offset = static_cast<int16_t>(offset);
        offset += f->occurs * f->element_length;
    };
    for (query_field* f = h->h_selected; f; f = f->f_selected) place(f);
    for (query_field* f = h->h_fields; f; f = f->f_next)
        if (f->f_flags & (QF_NEEDED | QF_CALCULATED)) place(f);
    // A group or sort field that is not selected gets a place of its own after the columns
    // (never written out), filled from its record with the rest, for the groups and the sort
    // stage to compare.
    for (field_list* list : {h->group_list, h->order_list})
        for (field_list* l = list; l; l = l->fl_next) {
            query_field* f = l->fl_field;
            if (f->f_flags & QF_CALCULATED) continue;
            f->f_flags |= QF_NEEDED;
            place(f);
        }
    h->full_size = static_cast<int16_t>(std::max(offset, 1));
    h->h_outbuf = static_cast<unsigned char*>(query_zalloc(static_cast<size_t>(h->full_size)));
    h->h_prev_outbuf = static_cast<unsigned char*>(query_zalloc(static_cast<size_t>(h->full_size)));
}

// A read-only object's descriptor keeps as members only the fields the program reads from it
// (through any query, sub-queries' copies included) and the fields of its keys, so that a table
// driver transfers those columns alone. Objects loaded whole keep every member.
void keep_needed_members(query_object* o) {
    unsigned char* d = o->descriptor;
    if (!d || (o->o_flags & (QO_ALL_FIELDS | QO_OUTER_COPY))) return;
    std::set<int> offsets;
    for (query_header* q = qstate.program; q; q = q->h_headers) {
        for (query_object* p = q->h_objects; p; p = p->o_next) {
            if (p->descriptor != d) continue;
            if (p->o_flags & QO_ALL_FIELDS) return;
            for (query_field* f = p->field_chain; f && f != QF_UNLINKED; f = f->f_fldobj) offsets.insert(f->record_offset);
        }
        if (q->target && q->target->descriptor == d) return;
    }
    std::set<uint32_t> key_fields;
    for (uint32_t kd = get_be24(d + OBJ_KEYS); kd; kd = get_be24(d + kd + KEY_NEXT))
        for (uint32_t kp = get_be24(d + kd + KEY_PARTS); kp; kp = get_be24(d + kp + KPART_NEXT))
            key_fields.insert(get_be24(d + kp + KPART_FIELD));
    unsigned char* link = d + OBJ_MEMBERS;
    for (uint32_t m = get_be24(link); m;) {
        uint32_t next = get_be24(d + m + RECF_NEXT_OBJ);
        bool keep = offsets.count(get_be16(d + m + RECF_POS)) || key_fields.count(get_be24(d + m + RECF_FIELD));
        if (keep) {
            put_be24(link, m);
            link = d + m + RECF_NEXT_OBJ;
        }
        m = next;
    }
    put_be24(link, 0);
}

// Opens one object: read only, unless the query writes to it.
int open_one(query_object* o, bool writes) {
    if (!o->descriptor) return -1;
    if (!writes) keep_needed_members(o);
    auto* access = new dict_object;
    access->name = o->o_name;
    access->descriptor = o->descriptor;
    access->file_name = o->file_name;
    access->keys = o->key_descriptions;
    access->record = o->record;
    access->record_size = o->record_size;
    if (dobj_open(*access, o->file_type, writes) != 0) {
        delete access;
        runner_message("%s '%s' (%s=%d)", msg_text(QM_CANT_OPEN), o->o_name, msg_text(QM_ERRNO), iserrno);
        return -1;
    }
    o->access = access;
    o->o_fd = static_cast<int16_t>(access->handle);
    return 0;
}

int open_objects(query_header* program) {
    for (query_header* q = program; q; q = q->h_headers) {
        for (query_object* o = q->h_objects; o; o = o->o_next) {
            if (o->o_flags & QO_OUTER_COPY) continue;
            if (open_one(o, changes_records(q, o)) != 0) return -1;
        }
        if (q->target) {
            q->target->o_fd = -1;
            if (open_one(q->target, true) != 0) return -1;
            blank_record(q->target);
        }
    }
    return 0;
}

void close_one(query_object* o) {
    if (!o->access || (o->o_flags & QO_OUTER_COPY)) return;
    dobj_close(*o->access);
    delete o->access;
    o->access = nullptr;
    o->o_fd = -1;
}

void close_objects(query_header* program) {
    for (query_header* q = program; q; q = q->h_headers) {
        for (query_object* o = q->h_objects; o; o = o->o_next) close_one(o);
        if (q->target) close_one(q->target);
    }
}

// A sub-query's work file: its output records (record length each, no header), made at its
// first run and emptied before every other.
void prepare_work_file(query_header* sub) {
    if (sub->h_fd > 0) {
        if (::ftruncate(sub->h_fd, 0) != 0)
            fatal_error("%s '%s' (%s=%d)", msg_text(QM_CANT_RECREATE), sub->file_name, msg_text(QM_ERRNO), errno);
        return;
    }
    sub->h_fd = needed_work_file("SE", &sub->file_name);
}

void write_work_row(query_header* sub) {
    size_t size = static_cast<size_t>(sub->h_xtrsize);
    off_t at = static_cast<off_t>(sub->h_numrecs - 1) * static_cast<off_t>(size);
    if (::pwrite(sub->h_fd, sub->h_outbuf, size, at) != static_cast<ssize_t>(size))
        fatal_error("%s '%s' (%s=%d)", msg_text(QM_ERROR_WRITING), sub->file_name, msg_text(QM_ERRNO), errno);
}

void remove_work_file(query_header* sub) {
    if (!sub->parent || sub->h_fd <= 0) return;
    ::close(sub->h_fd);
    sub->h_fd = -1;
    if (sub->file_name && !(settings && settings->keep_work_files)) ::unlink(sub->file_name);
}

}  // namespace query_exec
