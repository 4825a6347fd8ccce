// Converting, checking and storing an entered text: date-times in universal time with the
// offset of their own moment, numbers against their decimal and integer places and sign.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/date.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/load_check.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/support/cases.h"

namespace {

class typed_fields {
public:
    typed_fields() {
        engine_messages_register();
        batch_mode = 1;
        std::string path = load_in_process(root, "entry/values.spl");
        table_image image(path);
        for (uint32_t o = get_be24(op_table_base + image.proc("typed") + PROC_DETAIL); o;
             o = get_be24(op_table_base + o + OPR_NEXT)) {
            if (op_table_base[o + OPR_OPCODE] != OP_ACCEPT) continue;
            acc_desc d;
            get_acc(o, &d, 0);
            uint32_t fld = get_be24(d.rec + ACD_FIELD);
            fields[reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + fld + FD_NAME))] = o;
        }
    }
    ~typed_fields() {
        unload_table(first_level);
        batch_mode = 0;
    }
    // Enters the text into the field: check_store_value's result.
    int enter(const char* field, const char* text) {
        get_acc(fields[field], &desc, 1);
        char buffer[1025];
        std::snprintf(buffer, sizeof buffer, "%s", text);
        return check_store_value(&desc, buffer, int(std::strlen(buffer)), 0, STYLE_SEQUENTIAL);
    }
    double number(const char* field) {
        acc_desc d;
        get_acc(fields[field], &d, 0);
        return stored_number(get_be24(d.rec + ACD_FIELD));
    }
    std::string text(const char* field) {
        acc_desc d;
        get_acc(fields[field], &d, 0);
        uint32_t fld = get_be24(d.rec + ACD_FIELD);
        const unsigned char* f = op_table_base + fld;
        return std::string(reinterpret_cast<const char*>(field_addr_sub(nullptr, fld, nullptr, 0, 0)),
                           get_be16(f + FD_SIZEWORD) & 0x7FFF);
    }
    engine_root root;
    std::map<std::string, uint32_t> fields;
    acc_desc desc;
};

// The seconds since 1970 of a universal time.
double utc(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour;
    return double(timegm(&t));
}

class scoped_tz {
public:
    explicit scoped_tz(const char* zone) : tz_("TZ", zone) { tzset(); }

private:
    // Destroyed after tz_ (members go in reverse order): the zone is read again once TZ is back.
    struct zone_reread {
        ~zone_reread() { tzset(); }
    } reread_;
    scoped_env tz_;
};

}  // namespace

// A universal date-time typed in local time takes the offset in force at its own moment: in
// summer and in winter alike, whatever the offset of today.
TEST(entry_values, a_date_time_moves_to_universal_time_with_its_own_offset) {
    typed_fields s;
    scoped_tz zone("Europe/Berlin");
    struct {
        const char* typed;
        double expected;
    } cases[] = {
        {"01-JUL-2026 12:00:00", utc(2026, 7, 1, 10)},   // summer time, two hours ahead
        {"15-JAN-2026 12:00:00", utc(2026, 1, 15, 11)},  // winter time, one hour ahead
        {"29-MAR-2026 03:30:00", utc(2026, 3, 29, 1) + 1800},  // just after the change
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(s.enter("stamp", c.typed), 1);
        EXPECT_EQ(s.number("stamp"), c.expected);
    }
    // A local date-time is stored as typed.
    ASSERT_EQ(s.enter("local-stamp", "01-JUL-2026 12:00:00"), 1);
    EXPECT_EQ(s.number("local-stamp"), utc(2026, 7, 1, 12));
}

TEST(entry_values, numbers_and_texts_are_checked_before_they_are_stored) {
    typed_fields s;
    struct {
        const char* field;
        const char* typed;
        int result;
        double stored;  // when the result is 1
    } cases[] = {
        {"amount", "12.5", 1, 12.5},
        {"amount", "1.234", 0, 0},   // three decimals for two
        {"amount", "1234", 0, 0},    // four integer places for three
        {"amount", "-5", 0, 0},      // no sign
        {"amount", "abc", 0, 0},
        {"credit", "-5.25", 1, -5.25},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        double before = s.number(c.field);
        EXPECT_EQ(s.enter(c.field, c.typed), c.result);
        EXPECT_EQ(s.number(c.field), c.result == 1 ? c.stored : before);
    }
    ASSERT_EQ(s.enter("code", "ab"), 1);
    EXPECT_EQ(s.text("code"), "AB  ");
}

// The help line a field shows while it is entered, by its type.
TEST(entry_values, a_field_without_help_shows_its_kind) {
    typed_fields s;
    auto help_line = [&](const char* field) {
        acc_desc d;
        get_acc(s.fields[field], &d, 1);
        return field_help_line(&d);
    };
    expect_results<const char*, const char*>(help_line, {
        {"credit", "credit - Numeric. Decimal places = 2"},
        {"amount", "amount - Positive numeric. Decimal places = 2"},
        {"code", "code - Alpha-numeric. Size = 4"},
        {"stamp", "stamp - Date-time format: DD-MMM-YYYY HH:MM:SS"},
    });
}
