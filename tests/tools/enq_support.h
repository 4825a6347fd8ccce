// Helpers of the definition-file tests: a small dictionary and reading texts into a query_def.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/enq/dictionary.h"
#include "tools/enq/model.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"

// Objects and fields of the tests' dictionary: cust (custname, region, credit, used, arr[3]),
// orders (ordno, custname, region), t (a, b, c) and s (x, y).
struct test_dict_field {
    std::string name;
    char type;
    uint16_t size;
    int occurs;
};
inline const std::map<std::string, std::vector<test_dict_field>>& test_objects() {
    static const std::map<std::string, std::vector<test_dict_field>> m = {
        {"cust",
         {{"custname", 'A', 30, 1}, {"region", 'A', 2, 1}, {"credit", 'N', 0x2400 | 8 << 5 | 2, 1},
          {"used", 'N', 0x2000 | 8 << 5 | 2, 1}, {"arr", 'N', 0x2000 | 4 << 5, 3}}},
        {"orders", {{"ordno", 'N', 0x2000 | 6 << 5, 1}, {"custname", 'A', 30, 1}, {"region", 'A', 2, 1}}},
        {"t", {{"a", 'A', 10, 1}, {"b", 'N', 0x2000 | 5 << 5, 1}, {"c", 'A', 4, 1}}},
        {"s", {{"x", 'A', 10, 1}, {"y", 'N', 0x2000 | 5 << 5, 1}}},
    };
    return m;
}
// Set by a test to make every field read of an object fail.
inline std::string& corrupt_object() {
    static std::string o;
    return o;
}

inline const enq_dictionary* test_dictionary() {
    static const enq_dictionary d = {
        [](const char* object) { return test_objects().count(object) ? 0 : -1; },
        [](int, const char* name, enq_field_info* out) {
            for (auto& [obj, fields] : test_objects())
                for (auto& f : fields)
                    if (f.name == name) {
                        out->occurs = f.occurs;
                        out->type = f.type;
                        out->size = f.size;
                        return true;
                    }
            return false;
        },
        [](int, const char* object, std::vector<std::string>* names) {
            auto it = test_objects().find(object);
            if (it == test_objects().end()) return -1;
            if (corrupt_object() == object) return -2;
            for (auto& f : it->second) names->push_back(f.name);
            return 0;
        },
    };
    return &d;
}

struct loaded {
    query_def q;
    enq_diag diag;
    int result = 0;
    std::vector<std::string> numbers() const {
        std::vector<std::string> v;
        for (auto& m : diag.messages) v.push_back((m.syntax ? "s" : "") + std::to_string(m.number));
        return v;
    }
    std::string messages() const {
        std::string s;
        for (auto& m : diag.messages) s += enq_message_line(m) + "\n";
        return s;
    }
};

inline void load_text(loaded& l, const std::string& text) {
    l.result = enq_load_text(l.q, text, "test.enq", test_dictionary(), l.diag);
}

inline void load_file(loaded& l, const std::string& path) {
    l.result = enq_load(l.q, path, test_dictionary(), l.diag);
}

// A text the writer gave, read again: it reads without error and is written as the same text.
inline ::testing::AssertionResult reads_back_the_same(const std::string& text) {
    loaded again;
    load_text(again, text);
    if (again.q.error_flag) return ::testing::AssertionFailure() << "read again with errors:\n" << again.messages();
    std::string out = enq_write_text(again.q);
    if (out != text) return ::testing::AssertionFailure() << "written again as:\n" << out;
    return ::testing::AssertionSuccess();
}
