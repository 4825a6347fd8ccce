// Memory files of a program level: create, open, close, erase and the layout check.
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/memfile.h"
#include "records/mf_store.h"
#include "records/engine_services.h"

namespace {

// Keeps the named memory files of a program level in one list and their open instances in another,
// with by_handle leading from a handle to its instance. Opening checks the caller's descriptor
// against the one the file was made with, adds an instance and raises open_count; closing undoes
// this but leaves the file listed. Erasing empties a file and frees it only when no handle is open
// on it.
constexpr int max_handles = 32000;

memfile* find_file(mf_level* lv, const char* name) {
    for (memfile* mf = lv->files; mf; mf = mf->next)
        if (mf->name == name) return mf;
    return nullptr;
}

bool same_field(const unsigned char* a, const unsigned char* b) {
    // Occurs, size word, element size and type letter lie together.
    return std::memcmp(a + FD_OCCURS, b + FD_OCCURS, FD_TYPE + 1 - FD_OCCURS) == 0;
}

// Offset of a field in the record under another operations-table base.
int offs_under(const unsigned char* base, const unsigned char* obj, uint32_t fld) {
    // rec_offs takes no base and works from the global op_table_base, so the base is swapped for
    // this one call and must be put back before returning.
    const unsigned char* saved = op_table_base;
    op_table_base = base;
    int r = rec_offs(static_cast<uint32_t>(obj - base), fld);
    op_table_base = saved;
    return r;
}

// Whether desc (under the current base) describes the records of mf the same way.
bool mf_same_layout(const memfile* mf, const unsigned char* desc) {
    if (desc == mf->desc) return true;
    const unsigned char* ob = mf->base;
    const unsigned char* nb = op_table_base;
    uint32_t a = get_be24(mf->desc + OBJ_MEMBERS), b = get_be24(desc + OBJ_MEMBERS);
    for (; a && b; a = get_be24(ob + a + RECF_NEXT_OBJ), b = get_be24(nb + b + RECF_NEXT_OBJ)) {
        uint32_t fa = get_be24(ob + a + RECF_FIELD), fb = get_be24(nb + b + RECF_FIELD);
        // The same address means the same field description, as when both descriptors lie under
        // one base; only distinct ones need their bytes compared.
        if (ob + fa == nb + fb) continue;
        if (!fa || !fb || !same_field(ob + fa, nb + fb)) return false;
    }
    if (a || b) return false;
    uint32_t ka = get_be24(mf->desc + OBJ_KEYS), kb = get_be24(desc + OBJ_KEYS);
    for (; ka && kb; ka = get_be24(ob + ka + KEY_NEXT), kb = get_be24(nb + kb + KEY_NEXT)) {
        uint32_t pa = get_be24(ob + ka + KEY_PARTS), pb = get_be24(nb + kb + KEY_PARTS);
        for (; pa && pb; pa = get_be24(ob + pa + KPART_NEXT), pb = get_be24(nb + pb + KPART_NEXT)) {
            uint32_t fa = get_be24(ob + pa + KPART_FIELD), fb = get_be24(nb + pb + KPART_FIELD);
            if (!same_field(ob + fa, nb + fb)) return false;
            // Equal types are not enough: a key part must also start at the same place in the
            // record, each offset being worked out under its own base.
            if (offs_under(ob, mf->desc, fa) != offs_under(nb, desc, fb)) return false;
        }
        if (pa || pb) return false;
    }
    return !ka && !kb;
}

void free_file(mf_level* lv, memfile* mf) {
    for (memfile** p = &lv->files; *p; p = &(*p)->next)
        if (*p == mf) {
            *p = mf->next;
            break;
        }
    // Keeps mf_cur from pointing at freed memory.
    if (mf_cur == mf) mf_cur = nullptr;
    delete mf;
}

}  // namespace

mf_level* mf_current_level(bool create) {
    rec_level* level = engine_calls.current_level();
    if (!level) return nullptr;
    if (!level->memfiles && create) level->memfiles = new mf_level;
    return level->memfiles;
}

void mf_handle_missing() { iserrno = ISE_NOT_OPEN; }

int memfile_exists(const char* name) {
    mf_level* lv = mf_current_level(false);
    return lv && name && find_file(lv, name) ? 1 : 0;
}

int memfile_open(const char* name, const unsigned char* desc) {
    mf_level* lv = mf_current_level(true);
    if (!lv) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    // The top is one past the highest handle in use, so a new handle normally goes there and gaps
    // below are left alone. Only when the top reaches max_handles is the table searched for a free
    // slot from 0.
    int h = lv->top;
    if (h >= max_handles) {
        h = 0;
        while (h < max_handles && lv->by_handle[h]) ++h;
        if (h == max_handles) {
            iserrno = ISE_TOO_MANY;
            return -1;
        }
    }
    memfile* mf = name ? find_file(lv, name) : nullptr;
    if (!mf) {
        iserrno = 2;
        return -1;
    }
    if (desc != mf->desc && !mf_same_layout(mf, desc)) {
        iserrno = 105;
        return -1;
    }
    auto i = new mf_inst;
    i->handle = h;
    i->mf = mf;
    i->next = lv->insts;
    lv->insts = i;
    // Doubling keeps resizes rare: the size goes 1, 2, 4, 8 as handles 0, 1, 2 and 4 are first
    // given out.
    if (h >= static_cast<int>(lv->by_handle.size())) lv->by_handle.resize(std::max(h + 1, static_cast<int>(lv->by_handle.size()) * 2));
    lv->by_handle[h] = i;
    lv->top = std::max(lv->top, h + 1);
    ++mf->open_count;
    mf_cur_inst = i;
    mf_cur = mf;
    return h;
}

int memfile_create(const char* name, const unsigned char* desc) {
    mf_level* lv = mf_current_level(true);
    if (!lv) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    memfile* mf = name ? find_file(lv, name) : nullptr;
    if (mf && !mf_same_layout(mf, desc)) {
        if (mf->open_count > 0) {
            iserrno = 17;
            return -1;
        }
        // With open_count at 0 the erase also frees the file, so the old pointer is dropped and a
        // new file is built below.
        memfile_erase(name);
        mf = nullptr;
    }
    if (mf) {
        mf_cur = mf;
        mf_reset(mf);
        return memfile_open(name, desc);
    }
    if (!name || !*name) {
        iserrno = 105;
        return -1;
    }
    int len = static_cast<uint16_t>(get_be16(desc + OBJ_RECLEN));
    if (len > mf_work_area) {
        iserrno = 132;  // record too long for the work area
        return -1;
    }
    mf = new memfile;
    mf->name = name;
    mf->desc = desc;
    // Offsets inside the descriptor count from this base; mf_same_layout needs it later, when
    // another base may be current. Both are kept as pointers, so the image must outlive the file.
    mf->base = op_table_base;
    mf->data_len = static_cast<uint16_t>(len);
    mf->reclen = static_cast<uint16_t>(std::max(len, 4));
    // For example, a reclen of 100 gives 200, while 4 is capped at 400 and 1000 is raised to 64.
    mf->buffer_limit = static_cast<uint16_t>(std::clamp(20000 / mf->reclen, 64, 400));
    // Needs reclen set already, since key parts are checked against it. The file is not yet in the
    // list, so deleting it is enough on failure.
    if (mf_build_keys(mf, desc) < 0) {
        delete mf;
        return -1;
    }
    mf->next = lv->files;
    lv->files = mf;
    return memfile_open(name, desc);
}

void memfile_close(int handle) {
    mf_level* lv = mf_current_level(false);
    if (!lv || handle < 0 || handle >= static_cast<int>(lv->by_handle.size()) || !lv->by_handle[handle]) return;
    mf_inst* inst = lv->by_handle[handle];
    for (mf_inst** p = &lv->insts; *p; p = &(*p)->next)
        if (*p == inst) {
            *p = inst->next;
            break;
        }
    // The slot is emptied before the top is lowered past free slots: with 0 and 2 open, closing 2
    // brings the top from 3 to 1.
    lv->by_handle[handle] = nullptr;
    while (lv->top > 0 && !lv->by_handle[lv->top - 1]) --lv->top;
    memfile* mf = inst->mf;
    mf_unpend(inst);
    --mf->open_count;
    mf_close_work(mf);
    if (mf_cur_inst == inst) mf_cur_inst = nullptr;
    delete inst;
}

int memfile_erase(const char* name) {
    mf_level* lv = mf_current_level(false);
    memfile* mf = lv && name ? find_file(lv, name) : nullptr;
    if (!mf) {
        iserrno = 2;
        return -1;
    }
    memfile* saved = mf_cur;
    mf_cur = mf;
    mf_reset(mf);
    // Restored before free_file, which clears mf_cur if it is the file being freed.
    mf_cur = saved;
    if (mf->open_count == 0) free_file(lv, mf);
    return 0;
}

void memfile_close_all(int erase) {
    mf_level* lv = mf_current_level(false);
    if (!lv) return;
    while (lv->insts) memfile_close(lv->insts->handle);
    if (!erase) return;
    while (lv->files) {
        // memfile_erase unlinks a file only at a count of 0, and this loop ends only when the list
        // is empty.
        lv->files->open_count = 0;
        std::string name = lv->files->name;
        memfile_erase(name.c_str());
    }
    delete lv;
    // Cleared so that the next mf_current_level(true) makes a fresh level instead of returning the
    // deleted one.
    engine_calls.current_level()->memfiles = nullptr;
}
