// A program level loaded from a hand-built operations table, for tests of the object layer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "records/engine_services.h"
#include "records/memfile.h"
#include "records/neighbours_pending.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"
#include "tests/support/desc_builder.h"
#include "tests/support/support.h"

// One program level: its table image, data area and obj_info area, as the engine loads them.
struct test_level {
    std::vector<unsigned char> ops;
    std::vector<unsigned char> data;
    std::vector<obj_info> objects;
    prog_ctx ctx;

    void load(const desc_builder& b) {
        ops = b.ops;
        data.assign(b.data_size, 0);
        objects.assign(b.object_count, obj_info{});
        for (uint32_t o = get_be24(ops.data() + OPH_OBJECTS); o; o = get_be24(ops.data() + o + OBJ_NEXT))
            objects[get_be16(ops.data() + o + OBJ_NUMBER)].state = get_be16(ops.data() + o + OBJ_FLAGS) | 0xC000u;
        ctx.ops = ops.data();
        ctx.data = data.data();
        ctx.objects = objects.data();
        ctx.object_count = b.object_count;
    }
};

class objects_test : public ::testing::Test {
protected:
    temp_dir dir;
    desc_builder b;
    test_level level;

    void SetUp() override {
        saved_first_ = first_level;
        saved_current_ = current_level;
        reset_hooks();
    }

    void TearDown() override {
        srv_db_locked = 0;
        if (loaded_) {
            txn_state = 0;
            for (prog_ctx* l = first_level; l; l = l->next) {
                set_level(l);
                try {
                    close_level_objects(1);
                } catch (const tidy_up_exit&) {
                }
                memfile_close_all(1);
            }
        }
        level.ctx.next = nullptr;
        first_level = saved_first_;
        set_level(saved_current_);
        current_level = saved_current_;
    }

    // Makes the level built so far the first and current one.
    void load() {
        level.load(b);
        first_level = &level.ctx;
        set_level(&level.ctx);
        loaded_ = true;
    }

    unsigned char* obj(uint32_t offset) { return level.ops.data() + offset; }
    obj_info* info(uint32_t offset) { return obj_state(obj(offset)); }
    unsigned char* record(uint32_t offset) { return level.data.data() + b.record_at(offset); }
    unsigned char* value(const std::string& field) { return level.data.data() + b.value_at(field); }

    // Text of a field in a record (trailing blanks cut).
    std::string text_at(const unsigned char* rec, uint32_t o, const std::string& field, int n) {
        std::string s(reinterpret_cast<const char*>(rec) + b.member_offset(o, field), n);
        while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
        return s;
    }
    void set_text(unsigned char* rec, uint32_t o, const std::string& field, const std::string& v, int n) {
        std::memset(rec + b.member_offset(o, field), ' ', n);
        std::memcpy(rec + b.member_offset(o, field), v.data(), v.size());
    }

private:
    prog_ctx* saved_first_ = nullptr;
    prog_ctx* saved_current_ = nullptr;
    bool loaded_ = false;
};
