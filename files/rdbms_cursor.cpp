// The cursor cache of the table slots: parsed statements kept per table, found by statement
// kind, scan bits and bound parts, and freed least recently used first when the session has
// no cursor left.
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "foundation/iserrno.h"

#include <cerrno>

uint32_t rdbms_use_stamp = 0;

namespace {

int scan_bits(int kind, int bits) {
    return kind == RDBMS_KIND_ROWID ? (bits & RS_ROWID_LOCKED) : (bits & RS_SCAN_BITS);
}
}  // namespace

rdbms_cursor* rdbms_cursor_find(rdbms_slot& s, int kind, int bits, int parts) {
    if (!s.cursors.empty() && kind != RDBMS_KIND_ROWID) {
        // a scan reading on finds its cursor first
        rdbms_cursor& f = s.cursors.front();
        if (f.kind == kind && (f.bits & RS_SCAN_BITS) == (bits & RS_SCAN_BITS) && f.parts == parts) {
            f.stamp = ++rdbms_use_stamp;
            return &f;
        }
    }
    for (auto it = s.cursors.begin(); it != s.cursors.end(); ++it) {
        if (it->kind != kind) continue;
        if (kind == RDBMS_KIND_ROWID) {
            if ((it->bits & RS_ROWID_LOCKED) != (bits & RS_ROWID_LOCKED)) continue;
        } else if ((it->bits & RS_SCAN_BITS) != (bits & RS_SCAN_BITS) || it->parts != parts) {
            continue;
        }
        s.cursors.splice(s.cursors.begin(), s.cursors, it);
        s.cursors.front().stamp = ++rdbms_use_stamp;
        return &s.cursors.front();
    }
    iserrno = ISE_NO_CURRENT;
    return nullptr;
}

rdbms_cursor* rdbms_cursor_new(rdbms_slot& s, int kind, int bits, int parts) {
    int c = ora_cursor_open();
    if (c < 0 && rdbms_cursor_reclaim() == 0) c = ora_cursor_open();
    if (c < 0) {
        if (!iserrno) iserrno = ISE_TOO_MANY;
        return nullptr;
    }
    rdbms_cursor e;
    e.cursor = c;
    e.kind = kind;
    e.bits = scan_bits(kind, bits);
    e.parts = parts;
    e.batches = e.demand = e.fetched = s.array_size;
    e.stamp = ++rdbms_use_stamp;
    s.cursors.push_front(e);
    return &s.cursors.front();
}

void rdbms_cursor_free(rdbms_slot& s, rdbms_cursor* c) {
    int keep_iserrno = iserrno, keep_errno = errno;
    if (c->cursor == s.lazy_cursor) s.lazy_cursor = -1;
    if (c->kind == RDBMS_KIND_ROWID) {
        if ((c->bits & RS_ROWID_LOCKED) == (s.flags & RS_ROWID_LOCKED)) s.flags &= ~RS_ROWID_ACTIVE;
        if (c->bits & RS_ROWID_LOCKED) s.flags &= ~(RS_ROWID_LOCKED | RS_ROW_LOCK);
    }
    ora_cursor_close(c->cursor, 1);
    for (auto it = s.cursors.begin(); it != s.cursors.end(); ++it)
        if (&*it == c) {
            s.cursors.erase(it);
            break;
        }
    iserrno = keep_iserrno;
    errno = keep_errno;
}

void rdbms_cursor_free_all(rdbms_slot& s) {
    while (!s.cursors.empty()) rdbms_cursor_free(s, &s.cursors.front());
}

int rdbms_cursor_reclaim() {
    if (rdbms_catalogue >= 0) {
        int h = rdbms_catalogue;
        rdbms_catalogue = -1;
        rdbms_close(h, nullptr);
        return 0;
    }
    rdbms_slot* best_slot = nullptr;
    rdbms_cursor* best = nullptr;
    for (auto& s : rdbms_slots) {
        if (!(s.flags & RS_IN_USE)) continue;
        for (auto& c : s.cursors) {
            bool running_scan = c.kind == s.cur_key && c.kind != RDBMS_KIND_ROWID &&
                                (c.bits & RS_SCAN_BITS) == (s.flags & RS_SCAN_BITS);
            bool held_lock = c.kind == RDBMS_KIND_ROWID && (c.bits & RS_ROWID_LOCKED) &&
                             (s.flags & RS_ROW_LOCK);
            if (running_scan || held_lock) continue;
            if (!best || c.stamp < best->stamp) {
                best = &c;
                best_slot = &s;
            }
        }
    }
    if (!best) return -1;
    rdbms_cursor_free(*best_slot, best);
    return 0;
}

int rdbms_oneoff_cursor() {
    int c = ora_cursor_open();
    if (c < 0 && rdbms_cursor_reclaim() == 0) c = ora_cursor_open();
    if (c < 0 && !iserrno) iserrno = ISE_TOO_MANY;
    return c;
}
