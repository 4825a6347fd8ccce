// Sort files of a SELECT: a private memory file whose records are the SELECT's rows and whose one
// key is the ORDER BY list; its descriptor image, naming, creation, filling, regrouping for
// GROUP BY, reading, reopening, writing through and erasing.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/desc_base.h"
#include "files/io.h"
#include "foundation/clock.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/tempfile.h"
#include "records/obj_open.h"
#include "records/memfile.h"
#include "records/obj_info.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/select_int.h"
#include "records/scroll.h"
#include "screen/msg.h"
#include "screen/wait.h"

// Ends a running build with -1 when nonzero. create_sort_file clears it, and the fill loops test
// it after each row, right after busy_poll has given a shown window its turn.
int sort_cancel = 0;
// 1 while a screen's SELECT with user_sort set is being built, -1 during other builds, and 0 once
// a build has ended.
int sort_interruptible = 0;

namespace {

const sort_busy_window* busy_window = nullptr;

// The busy window of the sort being built: not yet due, due at a time, or shown.
struct busy_state {
    bool timing = false;
    // Has a meaning only while timing is set.
    uint64_t due = 0;
    const sort_busy_window* shown = nullptr;  // the window, while it is shown
};
busy_state busy;

constexpr uint64_t BUSY_AFTER_MS = 2000;

// Only a screen's build starts the clock; for others busy_due never opens a window.
void busy_start(bool screen) {
    busy = busy_state{};
    busy.timing = screen;
    if (screen) busy.due = tick_ms() + BUSY_AFTER_MS;
}

// After each row: a shown window takes its Cancel.
void busy_poll() {
    if (busy.shown && busy.shown->poll) busy.shown->poll();
}

// After each row: the window opens once the time has come.
void busy_due() {
    if (busy.timing && tick_ms() > busy.due) {
        // Disarmed even when no window is registered, so later rows do not ask the clock again.
        busy.timing = false;
        if (busy_window) {
            busy.shown = busy_window;
            busy.shown->open(1);
        }
    }
}

// May run twice for one build: a cancel inside regroup_sort_file ends it through cancelled() and
// then again through fill_failed(). Resetting the state makes the second call do nothing.
void busy_end() {
    if (busy.shown) {
        status_clear();
        busy.shown->close();
    }
    busy = busy_state{};
}

// One member of a sort image: its rec_fld followed by a copy of the field's fld_desc.
constexpr int MEMBER_SIZE = int(RECF_SIZE) + int(FD_SIZE);

// Repeats an open while slots can be freed (24, 104) or the file is busy (144, up to 20 waits).
int open_with_retry(select_ctx* ctx, int mode, char* name) {
    // Slot retries have no limit here: free_file_slot gets 1, then 0, then negative numbers, and
    // its zero result ends them. A busy file is given twenty pauses of a second. On failure
    // iserrno is left for the caller's message.
    int tries = 1, waits = 0;
    for (;;) {
        int h = sort_call(ctx, IO_OPEN, mode, name, ctx->row_length);
        if (h >= 0) return h;
        if ((iserrno == 24 || iserrno == ISE_TOO_MANY) && free_file_slot(tries--, 1)) continue;
        if (iserrno == ISE_KEY_LOCKED && waits++ < 20) {
            gui_wait_seconds(1);
            continue;
        }
        return -1;
    }
}

// Asks the file layer for a name first and falls back on temp_name; an empty name counts as a
// failure too. The handle is -1 during the call, so the request does not refer to the open sort
// file, and is put back afterwards.
int name_sort_file(select_ctx* ctx, int no_abort) {
    char buf[260] = {};
    int saved = ctx->sort_handle;
    ctx->sort_handle = -1;
    int r = sort_call(ctx, IO_TEMP_NAME, 0, buf, sizeof buf);
    ctx->sort_handle = static_cast<int16_t>(saved);
    if (r != 0 || !buf[0]) r = temp_name(buf, sizeof buf, 'I');
    if (r != 0 || !buf[0]) {
        iserrno = errno;
        if (no_abort) return -1;
        fatal_error("Can't generate sort file name (err=%d)", errno);
    }
    ctx->sort_name = buf;
    return 0;
}

int create_named(select_ctx* ctx, int no_abort) {
    // The open takes a writable buffer, so it gets a copy and ctx->sort_name stays as it was.
    std::string name = ctx->sort_name;
    int h = open_with_retry(ctx, ctx->sort_mode | 0x1001, name.data());
    if (h < 0) {
        if (no_abort) return -1;
        fatal_error("Can't create sort file (errno=%d) '%.259s'", iserrno, ctx->sort_name.c_str());
    }
    ctx->sort_handle = static_cast<int16_t>(h);
    return 0;
}

void cancelled() {
    sort_interruptible = 0;
    status_clear();
    busy_end();
    msg_printf("Reverting to default sort order!");
}

// A failure while filling: the build ends, and its window with it.
int fill_failed() {
    sort_interruptible = 0;
    busy_end();
    return -1;
}

// Keeps joined records across the fetches that fill a sort file. end() settles them; a fill left
// by a fatal error only drops them.
struct memo_window {
    select_ctx* ctx;
    bool open = true;
    explicit memo_window(select_ctx* c) : ctx(c) { ctx->memo_kept = true; }
    void end() {
        open = false;
        ctx->memo_kept = false;
        sel_memo_settle(ctx, true);
    }
    ~memo_window() {
        // After end() the records are already settled, and the destructor must not do it a second
        // time.
        if (!open) return;
        ctx->memo_kept = false;
        sel_memo_settle(ctx, false);
    }
    memo_window(const memo_window&) = delete;
    memo_window& operator=(const memo_window&) = delete;
};

// After a group's row was written: a shown window takes its Cancel. false: cancelled.
bool group_written() {
    busy_poll();
    if (!sort_cancel) return true;
    cancelled();
    return false;
}

// The sort file is filled: rows come from it, from its first.
int sort_built(select_ctx* ctx) {
    // Filling read the plan to its end. If SEL_OFF_END stayed set, sel_row_state could report the
    // end before a first row was read from the sort file.
    ctx->flags &= ~(SEL_OFF_START | SEL_OFF_END | SEL_SORT_REQUIRED);
    ctx->flags |= SEL_SORT_BUILT | SEL_NO_ROW_YET;
    sort_call(ctx, IO_POSITION, ctx->sort_mode | IOF_FIRST, ctx->row, ctx->row_length);
    busy_end();
    sort_interruptible = 0;
    return 0;
}

// Runs the plan into the sort file (for a grouping SELECT, its groups): 0, or -1.
int fill_sort_file(select_ctx* ctx, int no_abort) {
    // Groups are gathered in memory where that applies, and only finished groups are written.
    // Otherwise, or when they become too many, each row is written and regroup_sort_file condenses
    // the sorted file.
    if (sel_group_gather::applies(ctx)) {
        sel_group_gather groups(ctx);
        bool gathered = true;
        while (select_next(ctx, 1) == 0) {
            if (!groups.add()) {
                gathered = false;
                break;
            }
            busy_poll();
            if (sort_cancel) {
                cancelled();
                return -1;
            }
            busy_due();
        }
        if (gathered) {
            // group_written may already have cancelled the build; fill_failed then only repeats
            // the cleanup.
            if (groups.write(no_abort, group_written) < 0) return fill_failed();
            return sort_built(ctx);
        }
        // Too many groups to keep: the plan runs again and its rows are sorted.
        ctx->flags &= ~SEL_OFF_EDGES;
        // The flags go back to those of a fresh start, since the second run must deliver the rows
        // already gathered as well.
        ctx->flags |= SEL_NO_ROW_YET;
    }
    while (select_next(ctx, 1) == 0) {
        const unsigned char* pos = nullptr;
        // A row for update starts with its record's position, which sort_read uses to fetch the
        // record again.
        if (ctx->flags & SEL_FOR_UPDATE) pos = obj_state(ctx->objects[0]->obj)->saved_pos;
        if (sort_put(ctx, IO_WRITE, pos, no_abort) < 0) return fill_failed();
        busy_poll();
        if (sort_cancel) {
            cancelled();
            return -1;
        }
        busy_due();
    }
    // Must wait until all rows are in, because members of a group come together only when the file
    // is read in key order.
    if ((ctx->flags & SEL_GROUPING) && regroup_sort_file(ctx, no_abort) < 0) return fill_failed();
    return sort_built(ctx);
}

void put_member(std::vector<unsigned char>& img, int index, uint32_t fld, int offset) {
    // Offsets in the image count from its start; sort_call makes the image the descriptor base for
    // each call.
    uint32_t rf = OBJ_SIZE + index * MEMBER_SIZE;
    unsigned char* p = img.data();
    put_be24(p + rf + RECF_NEXT_OBJ, get_be24(p + OBJ_MEMBERS));  // to the head of the chain
    put_be24(p + OBJ_MEMBERS, rf);
    put_be16(p + rf + RECF_POS, static_cast<uint16_t>(offset));
    // Without a field this is the record position of a SELECT for update. Its RECF_FIELD stays 0,
    // by which gen_sort_ob keeps it out of the key.
    if (!fld) return;
    uint32_t copy = rf + RECF_SIZE;
    std::memcpy(p + copy, op_table_base + fld, FD_SIZE);
    // The copied description is tied to this member alone. Its FD_NAME still points into the
    // program's table, which is why copy_name looks the name up there.
    put_be24(p + copy + FD_MEMBERS, rf);
    put_be24(p + rf + RECF_FIELD, copy);
}

const char* copy_name(const std::vector<unsigned char>& img, uint32_t copy) {
    uint32_t n = get_be24(img.data() + copy + FD_NAME);
    return table_text(n);
}

}  // namespace

// Only the pointer is kept, so the window must outlive its registration. With null, builds run
// without a window.
void set_sort_busy_window(const sort_busy_window* window) { busy_window = window; }

// Works on whatever file ctx->sort_handle names at that moment. regroup_sort_file switches the
// handle to reach two files in turn, and calls that go by name set it to -1 first.
int sort_call(select_ctx* ctx, int op, int mode, void* buffer, int length) {
    desc_base_scope base(ctx->sort_image.data());
    return memfile_call(op, mode, ctx->sort_handle, static_cast<char*>(buffer), length, &ctx->sort_key, 1,
                        ctx->sort_image.data(), 0);
}

// Builds the descriptor in one buffer: header, members, one key and its parts. Member offsets are
// those of the SELECT's row, so ctx->row can be written and read as a record without conversion.
int gen_sort_ob(select_ctx* ctx) {
    struct member {
        uint32_t fld;
        int offset;
    };
    std::vector<member> members;
    if (ctx->flags & SEL_FOR_UPDATE) members.push_back({0, 0});
    for (auto& o : ctx->objects)
        if (o->flags & SO_WHOLE)
            for (uint32_t m = get_be24(o->obj + OBJ_MEMBERS); m; m = sel_be24(m, RECF_NEXT_OBJ))
                members.push_back({sel_be24(m, RECF_FIELD), o->row_offset + sel_be16(m, RECF_POS)});
    // Columns of an object taken whole are already in through its members, so only expressions are
    // added for it. Host items are left out.
    for (auto& it : ctx->items)
        if ((it->flags & (SI_SELECTED | SI_ORDERED)) && !(it->flags & SI_HOST) &&
            ((it->flags & SI_EXPRESSION) || !it->object || !(it->object->flags & SO_WHOLE)))
            members.push_back({it->field, it->row_offset});
    size_t n = members.size();
    bool distinct = ctx->flags & SEL_DISTINCT;
    size_t k = distinct ? n : ctx->order_list.size();
    // With three members and one ORDER BY item this is the header, 3 * MEMBER_SIZE, the key and
    // one part. DISTINCT reserves a part for each member. The zero fill also ends the chains.
    std::vector<unsigned char> img(n * MEMBER_SIZE + OBJ_SIZE + KEY_SIZE + k * KPART_SIZE, 0);
    put_be16(img.data() + OBJ_RECLEN, static_cast<uint16_t>(ctx->row_length));
    put_be16(img.data() + OBJ_FLAGS, OBJF_DEFINED);
    img[OBJ_FILE_TYPE] = 'M';
    for (size_t i = 0; i < n; i++) put_member(img, static_cast<int>(i), members[i].fld, members[i].offset);
    uint32_t kd = static_cast<uint32_t>(OBJ_SIZE + n * MEMBER_SIZE);
    put_be24(img.data() + OBJ_KEYS, kd);
    img[kd + KEY_NUMBER] = 1;
    // The unique key is what removes repeated rows: writing one fails as a duplicate, which
    // sort_put takes as success.
    if (distinct) put_be16(img.data() + kd + KEY_FLAGS, KEYF_UNIQUE);
    uint32_t part = kd + KEY_SIZE, prev = kd + KEY_PARTS;
    std::vector<uint32_t> used;
    // prev is where the next link belongs: first the key's KEY_PARTS, then the start of the part
    // just added. The chain therefore keeps the order of the calls, which is the order of the key.
    auto add_part = [&](uint32_t copy, bool desc) {
        put_be24(img.data() + prev, part);
        put_be24(img.data() + part + KPART_FIELD, copy);
        if (desc) put_be16(img.data() + part + KPART_FLAGS, KPARTF_DESCENDING);
        prev = part;
        part += KPART_SIZE;
        used.push_back(copy);
    };
    for (sel_item* it : ctx->order_list) {
        uint32_t found = 0;
        for (uint32_t m = get_be24(img.data() + OBJ_MEMBERS); m && !found; m = get_be24(img.data() + m + RECF_NEXT_OBJ)) {
            uint32_t copy = get_be24(img.data() + m + RECF_FIELD);
            // The image holds copies of the field descriptions, so offsets cannot be compared and
            // the name decides, up to 30 characters.
            if (copy && std::strncmp(copy_name(img, copy), fld_name(it->field), 30) == 0) found = copy;
        }
        if (!found) fatal_error("Internal error in gen_sort_ob");
        add_part(found, (it->flags & SI_DESC) != 0);
    }
    // The remaining columns follow the ORDER BY parts, so they do not disturb the order but make
    // the key cover the whole row.
    if (distinct)
        for (uint32_t m = get_be24(img.data() + OBJ_MEMBERS); m; m = get_be24(img.data() + m + RECF_NEXT_OBJ)) {
            uint32_t copy = get_be24(img.data() + m + RECF_FIELD);
            if (!copy || std::find(used.begin(), used.end(), copy) != used.end()) continue;
            add_part(copy, false);
        }
    ctx->sort_image = std::move(img);
    std::memset(&ctx->sort_key, 0, sizeof ctx->sort_key);
    ctx->sort_key.k_nparts = static_cast<int16_t>(used.size());
    return 0;
}

// Image and name are made only when missing, so a rebuild uses them again. Returns 0 with the file
// positioned at its first row; a cancel gives -1, as does a failure when no_abort is set.
int create_sort_file(select_ctx* ctx, int no_abort) {
    // The current screen's SELECT: the one it runs, or a screen's SELECT being planned for it.
    bool screen = ctx == screen_select || (ctx->flags & SEL_SCREEN);
    busy_start(screen);
    // A cancel left over from an earlier build must not end this one.
    sort_cancel = 0;
    if (ctx->sort_image.empty() && gen_sort_ob(ctx) < 0) {
        if (no_abort) return -1;
        fatal_error("Can't create sort file (err=%d)", errno);
    }
    ctx->sort_mode = 8;
    if (ctx->sort_name.empty() && name_sort_file(ctx, no_abort) < 0) return -1;
    if (create_named(ctx, no_abort) < 0) return -1;
    sort_interruptible = (screen && ctx->user_sort) ? 1 : -1;
    // Only the SELECT's own conditions and expressions run while the rows are gathered: joined
    // records read once serve every row that joins them.
    memo_window memo(ctx);
    int r = fill_sort_file(ctx, no_abort);
    memo.end();
    return r;
}

// Reads the sorted rows of the old file and writes one row per group into a new file, which then
// takes its place in ctx.
int regroup_sort_file(select_ctx* ctx, int no_abort) {
    int16_t old_handle = ctx->sort_handle;
    std::string old_name = ctx->sort_name;
    ctx->sort_handle = -1;
    ctx->sort_name.clear();
    // Leaves by one way on success and failure: the old file is closed, then erased by name, and
    // the handle found on entry goes back into ctx.
    auto finish = [&](int result) {
        int16_t h = ctx->sort_handle;
        ctx->sort_handle = old_handle;
        sort_call(ctx, IO_CLOSE, ctx->sort_mode, nullptr, 0);
        ctx->sort_handle = -1;
        sort_call(ctx, IO_ERASE, 0, old_name.data(), 0);
        ctx->sort_handle = h;
        return result;
    };
    // Both run with no_abort set, so that a failure comes back here and the caller's own no_abort
    // decides.
    if (name_sort_file(ctx, 1) < 0 || create_named(ctx, 1) < 0) {
        if (!no_abort) {
            ctx->sort_handle = old_handle;
            ctx->sort_name = old_name;
            fatal_error("Can't create sort file (errno=%d) '%.259s'", iserrno, ctx->sort_name.c_str());
        }
        return finish(-1);
    }
    int16_t new_handle = ctx->sort_handle;
    ctx->sort_handle = old_handle;
    sort_call(ctx, IO_POSITION, ctx->sort_mode | IOF_FIRST, ctx->row, ctx->row_length);
    // If SEL_NO_ROW_YET is still set after the loop, there is no last group to write.
    ctx->flags |= SEL_NO_ROW_YET | SEL_GROUP_ENDED;
    current_select = ctx;
    for (;;) {
        // Only the read may use the old file; the handle is switched back before sort_put writes
        // the group.
        ctx->sort_handle = old_handle;
        int r = sort_call(ctx, IO_READ, ctx->sort_mode | IOF_NEXT, ctx->row, ctx->row_length);
        ctx->sort_handle = new_handle;
        if (r < 0) break;
        if (group_break(ctx, 0) < 0) continue;
        if (sort_put(ctx, IO_WRITE, nullptr, no_abort) < 0) {
            sort_interruptible = 0;
            return finish(-1);
        }
        busy_poll();
        if (sort_cancel) {
            cancelled();
            return finish(-1);
        }
    }
    // No further row comes to end the last group, so group_break is called once more with 1.
    ctx->group_row_out = false;
    if (!(ctx->flags & SEL_NO_ROW_YET) && group_break(ctx, 1) == 0 && sort_put(ctx, IO_WRITE, nullptr, no_abort) < 0)
        return finish(-1);
    return finish(0);
}

// Applies op to ctx->row, reopening the file if sort_close had closed it. A position, when given,
// overwrites the start of the row, the place gen_sort_ob keeps for it in a SELECT for update.
int sort_put(select_ctx* ctx, int op, const unsigned char* position, int no_abort) {
    if (ctx->sort_handle < 0) sort_reopen(ctx);
    if (position) std::memcpy(ctx->row, position, PB_SIZE);
    int mode = ctx->sort_mode | (op == IO_REWRITE ? IOF_CURRENT : 0);
    if (op == IO_DELETE) ctx->flags |= SEL_NO_CURRENT;
    int r = sort_call(ctx, op, mode, ctx->row, ctx->row_length);
    if (r < 0) {
        // The row is already there, which is what DISTINCT wants; the caller goes on as if it had
        // been written.
        if (iserrno == ISE_DUPLICATE && (ctx->flags & SEL_DISTINCT)) return 0;
        if (no_abort) return -1;
        fatal_error("Error %d updating sort file '%s'", iserrno, ctx->sort_name.c_str());
    }
    ctx->sort_stamp = io_use_clock++;
    return 0;
}

// Closes the sort file, keeping its position so that a reopen returns to the same row.
void sort_close(select_ctx* ctx) {
    if (ctx->sort_handle < 0) return;
    // Saving must come before the close. The position arrives in pos_block, which other calls
    // share, so it is copied into ctx at once.
    ctx->sort_closed_pos_valid = sort_call(ctx, IO_SAVE_POS, ctx->sort_mode, nullptr, 0) >= 0;
    if (ctx->sort_closed_pos_valid) std::memcpy(ctx->sort_closed_pos, pos_block, PB_SIZE);
    sort_call(ctx, IO_CLOSE, ctx->sort_mode, nullptr, 0);
    ctx->sort_handle = -1;
}

// Opens the file again where sort_close left it. A failed open is fatal; a failed restore only
// sets SEL_NO_CURRENT, as the file is open but on no known row.
void sort_reopen(select_ctx* ctx) {
    std::string name = ctx->sort_name;
    int h = open_with_retry(ctx, ctx->sort_mode, name.data());
    if (h < 0) fatal_error("Can't re-open sort file '%s' (error=%d)", ctx->sort_name.c_str(), iserrno);
    ctx->sort_handle = static_cast<int16_t>(h);
    bool restored = false;
    if (ctx->sort_closed_pos_valid) {
        std::memcpy(pos_block, ctx->sort_closed_pos, PB_SIZE);
        restored = sort_call(ctx, IO_RESTORE_POS_KEY, ctx->sort_mode, ctx->row, ctx->row_length) >= 0;
    }
    // A kept position serves one reopen; the next sort_close saves a new one.
    ctx->sort_closed_pos_valid = false;
    if (!restored) ctx->flags |= SEL_NO_CURRENT;
}

// Erases by name and waits up to 20 times while the file is busy. It neither closes the file nor
// forgets the name: restart_select closes it first, and create_sort_file then uses the same name
// again.
int sort_erase(select_ctx* ctx) {
    if (ctx->sort_name.empty()) return 0;
    int waits = 0, r;
    int16_t h = ctx->sort_handle;
    ctx->sort_handle = -1;
    while ((r = sort_call(ctx, IO_ERASE, 0, ctx->sort_name.data(), 0)) < 0 && iserrno == ISE_KEY_LOCKED &&
           waits++ < 20)
        gui_wait_seconds(1);
    ctx->sort_handle = h;
    return r;
}

// 16 starts from the first row and 32 from the last, 2 steps back and anything else forward.
// Returns 0 with a row in ctx->row, or -1 with the flag set for the edge on that side.
int sort_read(select_ctx* ctx, int direction) {
    if (ctx->sort_handle < 0) sort_reopen(ctx);
    bool back = direction == 2 || direction == 32;
    if (direction == 16) sort_call(ctx, IO_POSITION, ctx->sort_mode | IOF_FIRST, ctx->row, ctx->row_length);
    if (direction == 32) sort_call(ctx, IO_POSITION, ctx->sort_mode | IOF_LAST, ctx->row, ctx->row_length);
    bool screen = ctx->flags & SEL_SCREEN;
    for (;;) {
        int r = sort_call(ctx, IO_READ, ctx->sort_mode | (back ? IOF_PREV : IOF_NEXT), ctx->row, ctx->row_length);
        if (r < 0) {
            ctx->flags |= back ? SEL_OFF_START : SEL_OFF_END;
            return -1;
        }
        // The position left by the read is the fallback, replaced when IO_SAVE_POS succeeds. It
        // has to be taken now, because fetching the record below overwrites pos_block.
        std::memcpy(ctx->sort_pos, pos_block, PB_SIZE);
        if (sort_call(ctx, IO_SAVE_POS, ctx->sort_mode, nullptr, 0) >= 0) std::memcpy(ctx->sort_pos, pos_block, PB_SIZE);
        if (ctx->flags & SEL_FOR_UPDATE) {
            unsigned char* obj = ctx->objects[0]->obj;
            std::memcpy(pos_block, ctx->row, PB_SIZE);
            // The record is gone since the file was built; its row is passed over and the loop
            // goes on in the same direction.
            if (pos_is_null(pos_block) || obj_restore_position(obj, 0, 0) < 0) continue;
            // A screen reads without a lock; other SELECTs for update lock the record as they
            // fetch it.
            int rr = read_current(obj, screen ? 0 : NAV_LOCK, key_image, ctx->objects[0]->field_list);
            if (rr < 0) {
                // A locked record stops the read instead of being skipped, with iserrno left to
                // tell it from a real end.
                if (iserrno == ISE_LOCKED) {
                    ctx->flags |= back ? SEL_OFF_START : SEL_OFF_END;
                    return -1;
                }
                continue;
            }
            // The record may have changed since the sort, so the SELECT's conditions are tested
            // again.
            if (!sel_accept_rec(ctx, 0)) continue;
        }
        // Listed only after all tests, so the scroll list holds just the rows that were delivered.
        if (ctx->scroll) sel_scroll_add(ctx);
        ctx->flags &= ~(SEL_NO_ROW_YET | SEL_OFF_START | SEL_OFF_END);
        return 0;
    }
}
