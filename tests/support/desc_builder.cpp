/*
 * Lays records one after another in a growing byte vector and links them by 24-bit big-endian
 * offsets from its start, where 0 ends a chain. Fields must be made before the objects, keys and
 * lists that name them, because those look the name up and throw when it is unknown. Objects in
 * turn come before the operands and lists that take their offsets. Alongside the image, data_size
 * advances to hand out places in the data area for field values and record buffers.
 */
#include "tests/support/desc_builder.h"

#include <stdexcept>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/value.h"

namespace {

// data() is taken in here, after the arguments are evaluated: in be24(ops, at, text(name)) the
// text may make the vector reallocate.
void be24(std::vector<unsigned char>& v, uint32_t at, uint32_t value) { put_be24(v.data() + at, value); }
void be16(std::vector<unsigned char>& v, uint32_t at, uint32_t value) { put_be16(v.data() + at, value); }

}  // namespace

// The zeroed header fills the first 48 bytes, so no record starts at offset 0 and 0 is free to
// mean none.
desc_builder::desc_builder() { ops.assign(48, 0); }

// Starts each piece on a multiple of 4: the text "AB" at 48 takes 3 bytes up to 51, and the next
// record begins at 52. New bytes are zero, so links left unset read as the end of a chain.
uint32_t desc_builder::alloc(size_t n) {
    while (ops.size() % 4) ops.push_back(0);
    uint32_t at = static_cast<uint32_t>(ops.size());
    ops.resize(ops.size() + n, 0);
    return at;
}

uint32_t desc_builder::text(const std::string& s) {
    uint32_t at = alloc(s.size() + 1);
    std::copy(s.begin(), s.end(), ops.begin() + at);
    return at;
}

uint32_t desc_builder::field(const std::string& name, uint16_t size, char type, uint16_t occurs) {
    // A known name returns its first record; the size, type and occurs of the later call are
    // ignored.
    for (const field_rec& f : fields_)
        if (f.name == name) return f.at;
    uint32_t fd = alloc(FD_SIZE);
    uint32_t nm = text(name);
    be24(ops, fd + FD_NAME, nm);
    int elem = fld_size_bytes(size);
    be24(ops, fd + FD_STORAGE, data_size);
    data_size += elem * occurs;
    be16(ops, fd + FD_OCCURS, occurs);
    be16(ops, fd + FD_SIZEWORD, size);
    be16(ops, fd + FD_ELEMENT, elem);
    ops[fd + FD_TYPE] = static_cast<unsigned char>(type);
    fields_.push_back({name, fd});
    return fd;
}

uint32_t desc_builder::field_offset(const std::string& name) const {
    for (const field_rec& f : fields_)
        if (f.name == name) return f.at;
    throw std::invalid_argument("no field " + name);
}

uint32_t desc_builder::object(const test_object& def) {
    uint32_t od = alloc(OBJ_SIZE);
    be24(ops, od + OBJ_NAME, text(def.name));
    if (!def.file.empty()) be24(ops, od + OBJ_FILE, text(def.file));
    be16(ops, od + OBJ_NUMBER, object_count++);
    be16(ops, od + OBJ_FLAGS, def.flags);
    ops[od + OBJ_FILE_TYPE] = static_cast<unsigned char>(def.letter);
    ops[od + OBJ_VERSION] = static_cast<unsigned char>(def.version);
    int offset = 0;
    uint32_t prev = 0;
    for (const std::string& name : def.fields) {
        uint32_t fd = field_offset(name);
        uint32_t rf = alloc(RECF_SIZE);
        be24(ops, rf + RECF_OBJECT, od);
        be24(ops, rf + RECF_FIELD, fd);
        be16(ops, rf + RECF_POS, offset);
        // The first member hangs from the object and later ones from the member before, which
        // keeps the order of def.fields.
        be24(ops, prev ? prev + RECF_NEXT_OBJ : od + OBJ_MEMBERS, rf);
        prev = rf;
        // Append to the field's join chain.
        uint32_t link = fd + FD_MEMBERS;
        while (uint32_t m = get_be24(ops.data() + link)) link = m + RECF_NEXT_FIELD;
        // link is now the slot that held 0, in the field itself or in its last member record, so a
        // field shared by two objects lists them in the order they were made.
        be24(ops, link, rf);
        offset += get_be16(ops.data() + fd + FD_ELEMENT) * get_be16(ops.data() + fd + FD_OCCURS);
    }
    // A given reclen replaces the total but leaves the member positions as they are.
    be16(ops, od + OBJ_RECLEN, def.reclen >= 0 ? def.reclen : offset);
    be24(ops, od + OBJ_RECORD, data_size);
    // Each buffer is followed by 8 more bytes: a record of 20 advances data_size by 28.
    data_size += (def.reclen >= 0 ? def.reclen : offset) + 8;
    uint32_t prev_key = 0;
    int number = 1;
    for (const test_key& k : def.keys) {
        uint32_t kd = alloc(KEY_SIZE);
        ops[kd + KEY_NUMBER] = static_cast<unsigned char>(number++);
        be16(ops, kd + KEY_FLAGS, k.flags);
        be24(ops, prev_key ? prev_key + KEY_NEXT : od + OBJ_KEYS, kd);
        prev_key = kd;
        uint32_t prev_part = 0;
        for (const auto& [name, descending] : k.parts) {
            uint32_t kp = alloc(KPART_SIZE);
            be24(ops, kp + KPART_FIELD, field_offset(name));
            if (descending) be16(ops, kp + KPART_FLAGS, KPARTF_DESCENDING);
            be24(ops, prev_part ? prev_part + KPART_NEXT : kd + KEY_PARTS, kp);
            prev_part = kp;
        }
    }
    // last_object_ is 0 until the first object, which is therefore linked from the header.
    be24(ops, last_object_ ? last_object_ + OBJ_NEXT : uint32_t(OPH_OBJECTS), od);
    last_object_ = od;
    return od;
}

uint32_t desc_builder::field_list(const std::vector<std::pair<std::string, uint16_t>>& list) {
    // An empty list gives 0, the same as get_operand's default for no list.
    uint32_t head = 0, prev = 0;
    for (const auto& [name, flags] : list) {
        uint32_t n = alloc(FLN_SIZE);
        be24(ops, n + FLN_FIELD, field_offset(name));
        be16(ops, n + FLN_FLAGS, flags);
        if (prev) be24(ops, prev + FLN_NEXT, n);
        else head = n;
        prev = n;
    }
    return head;
}

uint32_t desc_builder::object_list(const std::vector<uint32_t>& objects) {
    uint32_t head = 0, prev = 0;
    for (uint32_t o : objects) {
        uint32_t n = alloc(OBJN_SIZE);
        be24(ops, n + OBJN_OBJECT, o);
        if (prev) be24(ops, prev + NODE_NEXT, n);
        else head = n;
        prev = n;
    }
    return head;
}

uint32_t desc_builder::get_operand(uint32_t obj, int parts, int key_no, int mode, uint32_t list, uint32_t values) {
    uint32_t g = alloc(ACC_SIZE);
    be24(ops, g + ACC_OBJECT, obj);
    ops[g + ACC_KEY_FIELDS] = static_cast<unsigned char>(parts);
    ops[g + ACC_KEY_NUMBER] = static_cast<unsigned char>(key_no);
    be16(ops, g + ACC_MODE, mode);
    be24(ops, g + ACC_FIELDS, list);
    be24(ops, g + ACC_VALUES, values);
    return g;
}

int desc_builder::member_offset(uint32_t obj, const std::string& name) const {
    uint32_t fd = field_offset(name);
    // Compares record offsets, not names, which works because field() makes one record per name.
    for (uint32_t m = get_be24(ops.data() + obj + OBJ_MEMBERS); m; m = get_be24(ops.data() + m + RECF_NEXT_OBJ))
        if (get_be24(ops.data() + m + RECF_FIELD) == fd) return get_be16(ops.data() + m + RECF_POS);
    throw std::invalid_argument("not a member: " + name);
}

uint32_t desc_builder::record_at(uint32_t obj) const { return get_be24(ops.data() + obj + OBJ_RECORD); }

// The place of the field's own value, distinct from its place in an object's buffer, which is
// record_at() plus member_offset().
uint32_t desc_builder::value_at(const std::string& name) const {
    return get_be24(ops.data() + field_offset(name) + FD_STORAGE);
}
