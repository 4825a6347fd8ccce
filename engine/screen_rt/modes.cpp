// The run-time mode list of a screen: the modes of its compiled list that apply to this screen
// and this user, the custom modes its customisation adds, and the mode that is current first.
#include "engine/screen_rt/modes.h"

#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "records/select.h"
#include "screen/msg.h"

namespace {

// The strings stay in the op table and are not copied, so a name taken here is borrowed and must
// not be freed.
const char* text_at(uint32_t off) { return reinterpret_cast<const char*>(table_at(off)); }
const char* desc_name(uint32_t desc) { return text_at(get_be24(table_at(desc) + MODE_NAME)); }

// The node blocks of the screens, by frame. Frames live on the stack: the blocks of frames no
// longer in the chain of the current one are dropped when a new screen sets up its modes.
std::map<const proc_frame*, std::unique_ptr<mode_node[]>> blocks;

size_t blocks_limit = 64;

// A frame owns one block. The reset frees the frame's earlier nodes, so set_screen_modes clears
// mode_list and cur_mode before a new block is made.
mode_node* new_block(size_t count) {
    mode_node* block = new (std::nothrow) mode_node[count]();
    if (!block) fatal_error("Can't malloc screen modes");
    blocks[cur_frame].reset(block);
    return block;
}

// A new custom mode of the customisation: added and not hidden.
bool is_custom_mode(const custom_entry* e) {
    // load_screen_modes counts with this test and builds with it again, so both passes choose from
    // the same entries.
    return e->kind == CK_MODE && (e->flags & CF_ADDED) && !(e->flags & CF_SUPPRESS);
}
bool has_text(const char* t) { return t && *t; }

// The "~-custom" descriptor, found on the table-wide mode chain.
uint32_t custom_descriptor() {
    for (uint32_t m = get_be24(table_at(OPH_MODES)); m; m = get_be24(table_at(m) + MODE_NEXT))
        if (std::strcmp(desc_name(m), "~-custom") == 0) return m;
    return 0;
}

// The object type of a screen: the file-type letter of its PRIMARY object, 'I' with only a
// SELECT, 0 with neither.
int object_type(uint32_t proc) {
    const unsigned char* p = table_at(proc);
    if (uint32_t primary = get_be24(p + PROC_PRIMARY)) return table_at(primary)[OBJ_FILE_TYPE];
    return get_be24(p + PROC_QUERY) ? 'I' : 0;
}

}  // namespace

int mode_available(uint32_t proc, uint32_t desc) {
    const unsigned char* p = table_at(proc);
    // Only procedures of the screen kind are filtered; for the other kinds the answer is 1 without
    // a look at the mode.
    if ((get_be16(p + PROC_FLAGS_A) & PROC_KIND_MASK) != PROC_KIND_SCREEN) return 1;
    const unsigned char* m = table_at(desc);
    uint16_t flags = get_be16(m + MODE_ACTION);
    uint32_t primary = get_be24(p + PROC_PRIMARY), query = get_be24(p + PROC_QUERY);
    int type = object_type(proc);
    bool typed = type == 'I' || type == 'M';
    // Modes that work on existing rows need a PRIMARY object or a SELECT to take them from.
    if (flags & (MF_REMOVE | MF_FIND | MF_NEXT | MF_PREV | MF_NEXT_SCR | MF_PREV_SCR)) {
        if (!primary && !query) return 0;
        if ((flags & (MF_NEXT_SCR | MF_PREV_SCR)) && !(get_be16(p + PROC_FLAGS_B) & PROCB_REVIEW)) return 0;
        if (flags & MF_FIND) {
            if (get_be16(p + PROC_FLAGS_A) & PROCA_NO_FIND) return 0;
            if ((get_be16(p + PROC_FLAGS_A) & PROCA_PRIMARY_SAME) && !p[PROC_KEY_NUMBER] && !p[PROC_KEY_FIELDS])
                return 0;
            if (!typed) return 0;
            if (query && (get_be24(table_at(query) + SD_GROUP) || get_be24(table_at(query) + SD_AGGRS))) return 0;
        }
        // A screen with only a SELECT has type 'I', so it can pass the Find tests above, yet
        // Remove stops here because it also needs a PRIMARY object.
        if ((flags & MF_REMOVE) && (!typed || !primary)) return 0;
    }
    if (flags & (MF_DUPLICATE | MF_REMOVE | MF_CORRECT | MF_ENTRY)) {
        if ((flags & MF_PROCESS) && query && !(get_be16(table_at(query) + SD_FLAGS) & SEL_FOR_UPDATE)) return 0;
        if (srv_db_locked) return 0;
        // Asking has a side effect: the current frame is marked as having a modifying mode. Remove
        // alone does not set the mark.
        if ((flags & (MF_DUPLICATE | MF_CORRECT | MF_ENTRY)) && cur_frame) cur_frame->flags |= SCF_MODIFY_MODE;
    }
    if (m[MODE_SECURITY] > security_level) return 0;
    uint32_t when = get_be24(m + MODE_WHEN);
    // A false WHEN is not a refusal: -1 keeps the mode in the list, because the condition may hold
    // later.
    if (when && !cond_operand_safe(when)) return -1;
    return 1;
}

mode_node* load_screen_modes(uint32_t proc, uint32_t modes) {
    uint32_t kept[100];
    int count = 0;
    bool any = false;
    uint32_t e = modes ? modes : get_be24(table_at(proc) + PROC_MODES);
    // Entries left out count as walked too. The limit keeps count within kept and ends the walk
    // even if the chain loops.
    for (int walked = 0; e && walked < 100; e = get_be24(table_at(e) + NODE_NEXT), ++walked) {
        uint32_t desc = get_be24(table_at(e) + MREF_MODE);
        int a = mode_available(proc, desc);
        if (a == 0) continue;
        // Modes answered with -1 are kept but do not set any: three modes with a false WHEN and no
        // custom mode give count 3 and still a null list.
        if (a == 1) any = true;
        kept[count++] = desc;
    }
    custom_list* list = screen_custom_list();
    int customs = 0;
    for (custom_entry* c = list ? list->first : nullptr; c; c = c->next)
        if (is_custom_mode(c) && customs < MAX_CUSTOM_MODES) ++customs, any = true;
    if (!any || count + customs == 0) return nullptr;

    // This is an upper bound: suppressed modes and custom modes without text or name leave slots
    // unused at the end.
    mode_node* block = new_block(size_t(count + customs));
    mode_node* head = nullptr;
    mode_node** link = &head;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t desc = kept[i];
        // The index moves on only after a node is linked, so the slot of a suppressed mode is
        // filled again by the next one. Text and help are set after the suppress test, so nothing
        // of them is left behind in a reused slot.
        mode_node& n = block[used];
        n.flags = get_be16(table_at(desc) + MODE_ACTION);
        n.name = desc_name(desc);
        if (custom_entry* c = find_custom_entry(list, CK_MODE, n.name, nullptr, 0, 0, 0)) {
            if (c->flags & CF_SUPPRESS) continue;
            if (has_text(c->text)) n.text = c->text;
            if (has_text(c->help)) n.help = c->help;
            if (c->flags & CF_CURRENCY) n.flags |= MF_CURRENCY;
        }
        n.desc = n.button_id = desc;
        n.custom = 0;
        *link = &n;
        link = &n.next;
        ++used;
    }
    if (customs) {
        uint32_t custom_desc = custom_descriptor();
        if (!custom_desc) {
            msg_printf("Could not find ~-custom definition - custom modes not shown");
        } else {
            int made = 0;
            for (custom_entry* c = list->first; c && made < customs; c = c->next) {
                if (!is_custom_mode(c)) continue;
                if (!has_text(c->text) && !has_text(c->name)) continue;
                mode_node& n = block[used];
                n.text = has_text(c->text) ? c->text : c->name;
                // Name and text stand in for each other, so neither is null here; set_screen_modes
                // compares names with strcmp and relies on it.
                n.name = has_text(c->name) ? c->name : c->text;
                n.help = c->help;
                n.desc = custom_desc;
                n.custom = 1;
                // Custom modes share one descriptor, so the running number tells their buttons
                // apart: the third gets custom_desc + 2.
                n.button_id = custom_desc + uint32_t(made);
                n.flags = get_be16(table_at(custom_desc) + MODE_ACTION);
                if (c->flags & CF_CURRENCY) n.flags |= MF_CURRENCY;
                *link = &n;
                link = &n.next;
                ++used;
                ++made;
            }
        }
    }
    // Nothing was linked, for instance because the customisation suppresses all the kept modes, so
    // the unused block is released.
    if (!head) {
        blocks.erase(cur_frame);
        return nullptr;
    }
    return head;
}

void set_screen_modes(uint32_t proc, int flags, uint32_t modes) {
    proc_frame* f = cur_frame;
    if (!f) return;
    drop_dead_frames(blocks, blocks_limit, cur_frame);
    blocks.erase(f);
    reset_screen_state();
    f->mode_list = f->cur_mode = nullptr;
    if (flags & DOF_SHOW) return;
    // A screen called from one without a mode list gets no list either; the outermost screen has
    // no caller and goes on.
    if (f->previous && !f->previous->mode_list) return;
    if (flags & DOF_SAME) {
        // The caller's current mode alone, as a list of its own.
        auto* theirs = f->previous ? static_cast<mode_node*>(f->previous->cur_mode) : nullptr;
        // Here -1 refuses as well: the single mode taken over must be usable now.
        if (!theirs || mode_available(proc, theirs->desc) != 1) return;
        mode_node* n = new_block(1);
        *n = *theirs;
        // The copied link still leads into the caller's list and the copied place belongs to the
        // caller's bar, so both are cleared.
        n->next = nullptr;
        n->bar_row = n->bar_col = 0;
        f->mode_list = f->cur_mode = n;
        if (n->flags & MF_FIND) f->flags |= SCF_HAS_FIND;
        return;
    }
    mode_node* head = load_screen_modes(proc, modes);
    if (!head) return;
    f->mode_list = f->cur_mode = head;
    uint16_t a = get_be16(table_at(proc) + PROC_FLAGS_A);
    if (!(a & PROCA_PROMPT_FOR_SEARCH)) {
        // The first mode outside this mask becomes current. With Show, Next and Find (0x1000,
        // 0x0020, 0x0010) the mask 0x1060 passes over the first two and picks Find. If it covers
        // the whole list, the head stays current.
        uint16_t skip = MF_SHOW | MF_NEXT | MF_PREV;
        if (a & PROCA_NO_PROMPT_FOR_SEARCH) skip |= MF_NEXT_SCR | MF_PREV_SCR;
        for (mode_node* n = head; n; n = n->next)
            if (!(n->flags & skip)) {
                f->cur_mode = n;
                break;
            }
    }
    for (mode_node* n = head; n; n = n->next)
        if (n->flags & MF_FIND) f->flags |= SCF_HAS_FIND;
    // The customisation's default comes last so that it overrides the choice above; a name that
    // matches no mode leaves that choice alone.
    if (custom_entry* w = find_custom_window(screen_custom_list()))
        if (has_text(w->default_text))
            for (mode_node* n = head; n; n = n->next)
                if (std::strcmp(n->name, w->default_text) == 0) {
                    f->cur_mode = n;
                    break;
                }
}

mode_node* mode_list_head() { return cur_frame ? static_cast<mode_node*>(cur_frame->mode_list) : nullptr; }
mode_node* current_mode() { return cur_frame ? static_cast<mode_node*>(cur_frame->cur_mode) : nullptr; }
void set_current_mode(mode_node* node) {
    if (cur_frame) cur_frame->cur_mode = node;
}

int screen_mode_names(const char** names, uint16_t* flags, int max) {
    int n = 0;
    // A list longer than max is cut off, and the names handed out are the nodes' own pointers, not
    // copies.
    for (mode_node* m = mode_list_head(); m && n < max; m = m->next) {
        names[n] = m->name;
        flags[n++] = m->flags;
    }
    return n;
}
