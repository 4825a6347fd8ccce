// Builds operations-table images by hand for tests, in the records a compiled program carries:
// the header's object list, obj_desc, rec_fld, fld_desc, key_def and key_part records, field
// lists, object lists and GET operands, plus the layout of the program's data area (each
// field's own value and each object's record buffer).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct test_key {
    std::vector<std::pair<std::string, bool>> parts;  // field name, descending
    uint16_t flags = 0;                               // 1 unique, 2 only in the database
};

struct test_object {
    std::string name;
    std::string file;                  // empty = none
    char letter = 'M';
    std::vector<std::string> fields;   // names of fields made with field()
    std::vector<test_key> keys;        // numbered 1, 2, ... in this order
    uint16_t flags = 0;
    char version = ' ';
    int reclen = -1;                   // -1 = the members' total
};

class desc_builder {
public:
    desc_builder();
    // A field (made once per name): its fld_desc offset. Its own value is placed in the data area.
    uint32_t field(const std::string& name, uint16_t size, char type, uint16_t occurs = 1);
    // An object appended to the header's list: its obj_desc offset; numbered from 0.
    uint32_t object(const test_object& def);
    // A chain of {next, fld_desc, flags} nodes.
    uint32_t field_list(const std::vector<std::pair<std::string, uint16_t>>& fields);
    // A chain of {next, obj_desc} nodes.
    uint32_t object_list(const std::vector<uint32_t>& objects);
    // A 13-byte GET operand.
    uint32_t get_operand(uint32_t obj, int parts, int key_no, int mode, uint32_t field_list = 0, uint32_t values = 0);

    uint32_t field_offset(const std::string& name) const;
    // Offset of a field in an object's record.
    int member_offset(uint32_t obj, const std::string& field) const;
    // Offset of an object's record buffer in the data area, and of a field's own value.
    uint32_t record_at(uint32_t obj) const;
    uint32_t value_at(const std::string& field) const;

    std::vector<unsigned char> ops;  // the image; offset 0 is the header
    uint32_t data_size = 16;         // bytes the data area needs
    int object_count = 0;

private:
    uint32_t alloc(size_t n);
    uint32_t text(const std::string& s);
    struct field_rec {
        std::string name;
        uint32_t at;
    };
    std::vector<field_rec> fields_;
    uint32_t last_object_ = 0;
};
