// A level with one memory-file object of items, for tests of navigation and the statements
// built on it. The fields' own values live in the object's record (as a compiled program that
// reads the object places them), so the program sees what the object read.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "chains.h"
#include "objects_fixture.h"
#include "records/nav.h"
#include "records/obj_layer.h"

// Field homes inside the object's record.
inline void homes_in_record(desc_builder& b, uint32_t obj) {
    for (uint32_t m = get_be24(b.ops.data() + obj + OBJ_MEMBERS); m; m = get_be24(b.ops.data() + m + RECF_NEXT_OBJ)) {
        uint32_t fld = get_be24(b.ops.data() + m + RECF_FIELD);
        put_be24(b.ops.data() + fld + FD_STORAGE, b.record_at(obj) + get_be16(b.ops.data() + m + RECF_POS));
    }
}

// Raw bytes appended to the table (descriptions the builder has no routine for).
inline uint32_t table_bytes(desc_builder& b, size_t n) {
    while (b.ops.size() % 4) b.ops.push_back(0);
    uint32_t at = static_cast<uint32_t>(b.ops.size());
    b.ops.resize(b.ops.size() + n, 0);
    return at;
}

// An operation record whose code byte is the given operation: where a chain can stop.
inline uint32_t op_record(desc_builder& b, int code) {
    uint32_t at = table_bytes(b, 16);
    b.ops[at + OPR_OPCODE] = static_cast<unsigned char>(code);
    return at;
}

// A chain that leaves the text on the expression stack when it runs.
inline uint32_t text_chain(desc_builder& b, const std::string& text) {
    uint32_t c = op_record(b, 0);
    chain_define(c, [text] {
        chain_push_text(text);
        return 0;
    });
    return c;
}

// Appends node to a list of table records whose link to the next lies at next_at; head and
// last are the list's first and last record so far (0 while it is empty).
inline void append_node(desc_builder& b, uint32_t& head, uint32_t& last, uint32_t node, size_t next_at) {
    if (last) put_be24(b.ops.data() + last + next_at, node);
    else head = node;
    last = node;
}

// Items: code (4, key 1, unique), grp (2) with code as key 2, name (8).
class items_test : public objects_test {
protected:
    uint32_t items = 0;

    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        b.field("code", 4, 'A');
        b.field("grp", 2, 'A');
        b.field("name", 8, 'A');
    }
    void TearDown() override {
        chains_clear();
        objects_test::TearDown();
    }

    // The object; call after the fields it needs, then build operands, then open().
    uint32_t make_items(std::vector<std::string> fields = {"code", "grp", "name"}) {
        items = b.object({.name = "items",
                          .file = "items",
                          .letter = 'M',
                          .fields = fields,
                          .keys = {{{{"code", false}}, 1}, {{{"grp", false}, {"code", false}}, 0}}});
        homes_in_record(b, items);
        return items;
    }

    // Loads the level, creates the memory file and inserts the rows {code, grp, name}.
    void open(const std::vector<std::vector<std::string>>& rows) {
        load();
        ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0);
        for (const auto& row : rows) {
            put("code", row[0]);
            put("grp", row[1]);
            put("name", row.size() > 2 ? row[2] : "");
            ASSERT_EQ(obj_insert(obj(items), 0, nullptr), 0) << row[0];
        }
        ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0);
    }

    int width(const std::string& field) { return get_be16(level.ops.data() + b.field_offset(field) + FD_ELEMENT); }
    void put(const std::string& field, const std::string& v) { set_text(record(items), items, field, v, width(field)); }
    std::string get(const std::string& field) { return text_at(record(items), items, field, width(field)); }
    std::string in_key_image(const std::string& field) { return text_at(key_image, items, field, width(field)); }
};
