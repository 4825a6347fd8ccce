#include "tests/support/desc_builder.h"

#include <stdexcept>

#include "format/bigendian.h"
#include "foundation/value.h"

namespace {

void be24(std::vector<unsigned char>& v, uint32_t at, uint32_t value) { put_be24(v.data() + at, value); }
void be16(std::vector<unsigned char>& v, uint32_t at, uint32_t value) { put_be16(v.data() + at, value); }

}  // namespace

desc_builder::desc_builder() { ops.assign(48, 0); }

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
    for (const field_rec& f : fields_)
        if (f.name == name) return f.at;
    uint32_t fd = alloc(39);
    uint32_t nm = text(name);
    be24(ops, fd + 3, nm);
    int elem = fld_size_bytes(size);
    be24(ops, fd + 6, data_size);
    data_size += elem * occurs;
    be16(ops, fd + 9, occurs);
    be16(ops, fd + 11, size);
    be16(ops, fd + 13, elem);
    ops[fd + 15] = static_cast<unsigned char>(type);
    fields_.push_back({name, fd});
    return fd;
}

uint32_t desc_builder::field_offset(const std::string& name) const {
    for (const field_rec& f : fields_)
        if (f.name == name) return f.at;
    throw std::invalid_argument("no field " + name);
}

uint32_t desc_builder::object(const test_object& def) {
    uint32_t od = alloc(41);
    be24(ops, od + 3, text(def.name));
    if (!def.file.empty()) be24(ops, od + 9, text(def.file));
    be16(ops, od + 24, object_count++);
    be16(ops, od + 26, def.flags);
    ops[od + 37] = static_cast<unsigned char>(def.letter);
    ops[od + 38] = static_cast<unsigned char>(def.version);
    int offset = 0;
    uint32_t prev = 0;
    for (const std::string& name : def.fields) {
        uint32_t fd = field_offset(name);
        uint32_t rf = alloc(14);
        be24(ops, rf, od);
        be24(ops, rf + 3, fd);
        be16(ops, rf + 12, offset);
        be24(ops, prev ? prev + 9 : od + 6, rf);
        prev = rf;
        // Append to the field's join chain.
        uint32_t link = fd + 16;
        while (uint32_t m = get_be24(ops.data() + link)) link = m + 6;
        be24(ops, link, rf);
        offset += get_be16(ops.data() + fd + 13) * get_be16(ops.data() + fd + 9);
    }
    be16(ops, od + 28, def.reclen >= 0 ? def.reclen : offset);
    be24(ops, od + 15, data_size);
    data_size += (def.reclen >= 0 ? def.reclen : offset) + 8;
    uint32_t prev_key = 0;
    int number = 1;
    for (const test_key& k : def.keys) {
        uint32_t kd = alloc(10);
        ops[kd + 4] = static_cast<unsigned char>(number++);
        be16(ops, kd + 5, k.flags);
        be24(ops, prev_key ? prev_key : od + 18, kd);
        prev_key = kd;
        uint32_t prev_part = 0;
        for (const auto& [name, descending] : k.parts) {
            uint32_t kp = alloc(8);
            be24(ops, kp + 3, field_offset(name));
            if (descending) ops[kp + 7] = 1;
            be24(ops, prev_part ? prev_part : kd + 7, kp);
            prev_part = kp;
        }
    }
    be24(ops, last_object_ ? last_object_ : 15, od);
    last_object_ = od;
    return od;
}

uint32_t desc_builder::field_list(const std::vector<std::pair<std::string, uint16_t>>& list) {
    uint32_t head = 0, prev = 0;
    for (const auto& [name, flags] : list) {
        uint32_t n = alloc(8);
        be24(ops, n + 3, field_offset(name));
        be16(ops, n + 6, flags);
        if (prev) be24(ops, prev, n);
        else head = n;
        prev = n;
    }
    return head;
}

uint32_t desc_builder::object_list(const std::vector<uint32_t>& objects) {
    uint32_t head = 0, prev = 0;
    for (uint32_t o : objects) {
        uint32_t n = alloc(6);
        be24(ops, n + 3, o);
        if (prev) be24(ops, prev, n);
        else head = n;
        prev = n;
    }
    return head;
}

uint32_t desc_builder::get_operand(uint32_t obj, int parts, int key_no, int mode, uint32_t list, uint32_t values) {
    uint32_t g = alloc(13);
    be24(ops, g, obj);
    ops[g + 3] = static_cast<unsigned char>(parts);
    ops[g + 4] = static_cast<unsigned char>(key_no);
    be16(ops, g + 5, mode);
    be24(ops, g + 7, list);
    be24(ops, g + 10, values);
    return g;
}

int desc_builder::member_offset(uint32_t obj, const std::string& name) const {
    uint32_t fd = field_offset(name);
    for (uint32_t m = get_be24(ops.data() + obj + 6); m; m = get_be24(ops.data() + m + 9))
        if (get_be24(ops.data() + m + 3) == fd) return get_be16(ops.data() + m + 12);
    throw std::invalid_argument("not a member: " + name);
}

uint32_t desc_builder::record_at(uint32_t obj) const { return get_be24(ops.data() + obj + 15); }

uint32_t desc_builder::value_at(const std::string& name) const { return get_be24(ops.data() + field_offset(name) + 6); }
