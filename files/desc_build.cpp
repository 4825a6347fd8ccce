// Descriptor images of system files, built in one growable arena whose records link by offsets.
#include "files/desc.h"

#include <cstdlib>
#include <cstring>

#include "files/desc_base.h"
#include "files/lib_services.h"

static unsigned char* arena = nullptr;
static int used = 0;
static int capacity = 0;

// Forgets the block without freeing it, which desc_arena_take relies on to hand it to its caller.
void desc_arena_reset() {
    arena = nullptr;
    used = capacity = 0;
}

unsigned char* desc_arena() { return arena; }

unsigned char* desc_arena_take() {
    unsigned char* image = arena;
    desc_arena_reset();
    return image;
}

void desc_arena_free() {
    free(arena);
    desc_arena_reset();
}

// Returns an offset because realloc may move the arena: callers must recompute pointers after each
// call. Even sizes start on a multiple of four and odd sizes directly at used, so with used at 45
// a 60-byte record starts at 48 and a 5-byte text at 45.
int desc_alloc(int size) {
    if (size < 0) return -1;
    if (size % 2 == 0) {
        if (used & 1) used += 1;
        if (used & 2) used += 2;
    }
    int at = used;
    used += size;
    if (used > capacity) {
        // The first block has at least 200 bytes and later growth adds at least 100: with capacity
        // 200, a need of 210 gives 300 and a need of 350 gives 350.
        int want = arena ? capacity + (used - capacity < 100 ? 100 : used - capacity) : (used > 200 ? used : 200);
        auto* grown = static_cast<unsigned char*>(realloc(arena, want));
        if (!grown) return -1;
        // realloc leaves the added bytes undefined; clearing them here also zeroes the alignment
        // gaps that no allocation covers.
        memset(grown + capacity, 0, want - capacity);
        arena = grown;
        capacity = want;
        // Offsets stay valid while the block moves: the bases follow it.
        op_table_base = arena;
        data_base = arena;
    }
    memset(arena + at, 0, size);
    return at;
}

int desc_strsave(const char* text) {
    int n = int(strlen(text)) + 1;
    int at = desc_alloc(n);
    if (at >= 0) memcpy(arena + at, text, n);
    return at;
}

int key_part_type(int size_word, int elem_size) {
    // Bit 0x4000 is tested first and gives 4 for elements under five bytes, 3 for larger ones. The
    // integer types need 0x2000 and 0x0400 together: 0x2400 gives 2 for four bytes but falls back
    // to 0 for eight.
    if (size_word & 0x4000) return elem_size < 5 ? 4 : 3;
    if ((size_word & 0x2000) && (size_word & 0x0400)) return elem_size <= 2 ? 1 : elem_size <= 4 ? 2 : 0;
    return 0;
}

int layout_field_index(const char* name, const dict_layout_field* fields, int count) {
    for (int i = 0; i < count; i++)
        if (strcmp(fields[i].name, name) == 0) return i;
    return -1;
}

static unsigned char* build_failed() {
    free(arena);
    arena = nullptr;
    used = capacity = 0;
    return nullptr;
}

unsigned char* make_obj_desc(const char* file_name, dict_layout_obj* obj, dict_layout_field* fields,
                             int field_count, const dict_layout_key* keys, int key_count) {
    arena = nullptr;
    used = capacity = 0;
    // desc_alloc points both bases at the arena as it grows; the scope restores the caller's pair
    // on every return, also through build_failed.
    desc_base_scope base(nullptr);

    int od = desc_alloc(OBJ_SIZE);
    // The object record must sit at offset 0: the OBJ_ offsets are applied to the arena directly,
    // and a link of 0 can then mark the end of a chain.
    if (od != 0) return build_failed();
    put_be16(arena + OBJ_FLAGS, OBJF_DEFINED);
    arena[OBJ_FILE_TYPE] = obj->type;
    arena[OBJ_VERSION] = obj->version;
    int name = desc_strsave(obj->name ? obj->name : "");
    if (name < 0) return build_failed();
    put_be24(arena + OBJ_NAME, name);
    if (file_name) {
        int fn = desc_strsave(file_name);
        if (fn < 0) return build_failed();
        put_be24(arena + OBJ_FILE, fn);
    }

    obj->reclen = 0;
    int reclen = 0;
    int prev_member = -1;
    for (int i = 0; i < field_count; i++) {
        dict_layout_field& f = fields[i];
        int fd = desc_alloc(FD_SIZE);
        int fname = fd < 0 ? -1 : desc_strsave(f.name);
        if (fname < 0) return build_failed();
        int elem = fld_size_bytes(f.size);
        // Taken only after both allocations, as desc_strsave may move the arena, and not used past
        // the next desc_alloc.
        unsigned char* p = arena + fd;
        put_be24(p + FD_NAME, fname);
        put_be24(p + FD_COLUMN, fname);
        put_be16(p + FD_OCCURS, f.occurs);
        put_be16(p + FD_SIZEWORD, f.size);
        put_be16(p + FD_ELEMENT, elem);
        p[FD_TYPE] = f.type;
        put_be16(p + FD_DICT, DICT_PROGRAM);
        put_be16(p + FD_DOC_DICT, DOC_DICT_NONE);
        f.rec_offset = uint16_t(reclen);
        f.desc_offset = uint32_t(fd);
        int rf = desc_alloc(RECF_SIZE);
        if (rf < 0) return build_failed();
        // The first member hangs from the object record and each later one from the member before
        // it, so the chain keeps layout order.
        put_be24(arena + (prev_member < 0 ? OBJ_MEMBERS : prev_member + RECF_NEXT_OBJ), rf);
        put_be24(arena + rf + RECF_FIELD, fd);
        put_be24(arena + fd + FD_MEMBERS, rf);
        put_be16(arena + rf + RECF_POS, reclen);
        prev_member = rf;
        reclen += elem * f.occurs;
    }
    put_be16(arena + OBJ_RECLEN, reclen);
    obj->reclen = uint16_t(reclen);

    int prev_key = -1;
    for (int k = 0; k < key_count; k++) {
        int kd = desc_alloc(KEY_SIZE);
        if (kd < 0) return build_failed();
        put_be24(arena + (prev_key < 0 ? OBJ_KEYS : prev_key + KEY_NEXT), kd);
        prev_key = kd;
        arena[kd + KEY_NUMBER] = static_cast<unsigned char>(k + 1);
        int lf = keys[k].flags;
        // The sense of bit 0 is reversed: in the layout it allows duplicates, while the image
        // marks unique keys, so flags 0 gives KEYF_UNIQUE.
        put_be16(arena + kd + KEY_FLAGS, ((lf & 1) ? 0 : KEYF_UNIQUE) | (lf & KEYF_DB_ONLY) | (lf & KEYF_COMPRESS));
        int prev_part = -1;
        for (int j = 0; j < MAX_KEY_PARTS && keys[k].part[j].field; j++) {
            int kp = desc_alloc(KPART_SIZE);
            if (kp < 0) return build_failed();
            put_be24(arena + (prev_part < 0 ? kd + KEY_PARTS : prev_part + KPART_NEXT), kp);
            prev_part = kp;
            put_be16(arena + kp + KPART_FLAGS, keys[k].part[j].descending ? KPARTF_DESCENDING : 0);
            // 0 can stand for "not found" because the object record occupies that offset, so no
            // field record can be there.
            int found = 0;
            for (uint32_t m = get_be24(arena + OBJ_MEMBERS); m; m = get_be24(arena + m + RECF_NEXT_OBJ)) {
                uint32_t fdo = get_be24(arena + m + RECF_FIELD);
                const char* fname = reinterpret_cast<const char*>(arena + get_be24(arena + fdo + FD_NAME));
                if (strncmp(fname, keys[k].part[j].field, 30) == 0) {
                    found = int(fdo);
                    break;
                }
            }
            if (!found) return build_failed();
            put_be24(arena + kp + KPART_FIELD, found);
        }
    }
    // Ownership passes to the caller, and clearing the arena pointer keeps a later build from
    // touching this image.
    unsigned char* image = arena;
    arena = nullptr;
    used = capacity = 0;
    return image;
}

keydesc* make_keydesc(unsigned char* image) {
    desc_base_scope base(image);
    // Collected on the stack first, so a bad key leaves nothing to free.
    keydesc found[MAX_KEYS];
    int n = 0;
    bool ok = true;
    for (uint32_t kd = get_be24(image + OBJ_KEYS); kd && ok; kd = get_be24(image + kd + KEY_NEXT)) {
        if (n == MAX_KEYS) {
            ok = false;
            break;
        }
        keydesc& k = found[n++];
        memset(&k, 0, sizeof k);
        int flags = get_be16(image + kd + KEY_FLAGS);
        // A compressed key with duplicates gets 1 + 0x0E = 0x0F, a plain unique key 0.
        k.k_flags = int16_t(((flags & KEYF_UNIQUE) ? 0 : 1) + ((flags & KEYF_COMPRESS) ? 0x0E : 0));
        for (uint32_t kp = get_be24(image + kd + KEY_PARTS); kp; kp = get_be24(image + kp + KPART_NEXT)) {
            uint32_t fd = get_be24(image + kp + KPART_FIELD);
            // The member record supplies the part's start in the record, so the field must be
            // found in the member chain. In key 2 of the permission table, the database part gets
            // start 14 and length 14.
            uint32_t m = get_be24(image + OBJ_MEMBERS);
            while (m && get_be24(image + m + RECF_FIELD) != fd) m = get_be24(image + m + RECF_NEXT_OBJ);
            if (!m || k.k_nparts == MAX_KEY_PARTS) {
                ok = false;
                break;
            }
            keypart& part = k.k_part[k.k_nparts++];
            int elem = get_be16(image + fd + FD_ELEMENT);
            part.kp_start = int16_t(get_be16(image + m + RECF_POS) & 0xFFFF);
            part.kp_leng = int16_t(elem);
            part.kp_type = int16_t(key_part_type(get_be16(image + fd + FD_SIZEWORD) & 0xFFFF, elem) +
                                   ((get_be16(image + kp + KPART_FLAGS) & KPARTF_DESCENDING) ? 0x80 : 0));
        }
    }
    keydesc* result = nullptr;
    if (ok && n > 0) {
        result = static_cast<keydesc*>(malloc(sizeof(keydesc) * n));
        if (result) memcpy(result, found, sizeof(keydesc) * n);
    }
    return result;
}
