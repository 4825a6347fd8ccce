// A FORM-ENTRY screen over a table of a SQLite database, run in process on scripted keys on the
// recording back end: the fields start from their defaults, a control whose WHEN turns false is
// greyed, the form is checked before the record is written, and the rows it adds and changes
// are read back from the database file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/entry.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "tests/engine/engine_run.h"
#include "tests/screen_rt/mode_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/loaded_fields.h"
#include "tests/screen_rt/loaded_program.h"
#include "tests/files/rdbms_support.h"

namespace {

// The customers form, loaded in process, with its database in the root's own data folder.
class customer_form : public loaded_screen {
public:
    customer_form() : loaded_screen("form/customers.spl", "cust_form", "open_customers", "@forms") {}
    // Runs one mode of the form in a frame of its own: run_screen_mode's result.
    int run(const std::vector<const char*>& keys, int mode) {
        return run_mode_in_frame(gui, screen, keys, mode);
    }
    // Makes customer 42 the current record.
    void find_42() { call("find_42"); }
    // The rows of the table as "no|name|city|vip|grade", read from the database file.
    std::vector<std::string> rows() {
        rdbms_reset();
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        std::string file = top + "/data/forms.db";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file;
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* st = nullptr;
        // The table is named after the file, in the schema of the program's folder; its columns
        // by their places.
        std::string sql = "select * from \"" + table_name(db) + "\" order by 1";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << tables(db);
        } else {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < 5; ++c) {
                    const unsigned char* t = sqlite3_column_text(st, c);
                    std::string v = t ? reinterpret_cast<const char*>(t) : "";
                    while (!v.empty() && v.back() == ' ') v.pop_back();
                    row += (c ? "|" : "") + v;
                }
                out.push_back(row);
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    static std::string table_name(sqlite3* db) {
        std::string name;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name like '%form_customers'", -1,
                           &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW) name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return name;
    }
    static std::string tables(sqlite3* db) {
        std::string all;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select sql from sqlite_master", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) all += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
        sqlite3_finalize(st);
        return all;
    }

};

}  // namespace

TEST(form_entry, entry_starts_from_the_defaults_and_writes_the_row) {
    customer_form f;
    // Number and name typed; the city keeps its default, the check box and the grade theirs;
    // End goes to the end of the form, which is checked and written.
    EXPECT_EQ(f.run({"42\r", "ada\r", "#-3"}, 0x4002), 0) << calls_of(f.gui);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"42|ADA|PARIS|Y|2"})) << calls_of(f.gui);
}

// The check box is offered to customers below 100 only: a number of 500 greys it before the
// next field is entered, and going back to the number and typing 7 enables it again.
TEST(form_entry, a_control_whose_when_turns_false_is_greyed) {
    customer_form f;
    EXPECT_EQ(f.run({"500\r", "#-7", "7\r", "bo\r", "#-3"}, 0x4002), 0) << calls_of(f.gui);
    std::string calls = calls_of(f.gui);
    size_t greyed = calls.find("sobj_modify kind=12 mode=0 bits=0x1000000");
    size_t name_entered = calls.rfind("edit kind=1 row=2 col=19");
    size_t enabled = calls.find("sobj_modify kind=12 mode=2 bits=0x1000000");
    ASSERT_NE(greyed, std::string::npos) << calls;
    ASSERT_NE(enabled, std::string::npos) << calls;
    // Greyed after the number was accepted and before the name is entered; enabled again once 7
    // was accepted, before the name is entered again. The radio buttons follow the check box's value, which stays Y.
    EXPECT_LT(calls.find("edit kind=1 row=1 col=19 key=0 '500'"), greyed);
    EXPECT_LT(greyed, calls.find("edit kind=1 row=1 col=19 key=0 '7'"));
    EXPECT_LT(calls.find("edit kind=1 row=1 col=19 key=0 '7'"), enabled);
    EXPECT_LT(enabled, name_entered);
    EXPECT_EQ(calls.find("kind=13 mode=0 bits=0x1000000"), std::string::npos) << calls;
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"7|BO|PARIS|Y|2"}));
}

// End at once: the number's default 0 is not allowed, so the form check says so and entry goes
// back to the number; the row is written once it is right.
TEST(form_entry, the_form_check_sends_entry_back_to_a_field_still_wrong) {
    customer_form f;
    EXPECT_EQ(f.run({"#-3", "\r", "44\r", "eve\r", "#-3"}, 0x4002), 0) << calls_of(f.gui);
    std::string calls = calls_of(f.gui);
    size_t box = calls.find("'Disallowed: 0'");
    ASSERT_NE(box, std::string::npos) << calls;
    EXPECT_LT(calls.find("edit kind=1 row=1 col=19 key=-3 '"), box);
    EXPECT_LT(box, calls.find("edit kind=1 row=1 col=19 key=0 '44'"));
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"44|EVE|PARIS|Y|2"})) << calls;
}

// A correct mode over the row written by entry: the changed name reaches the database.
TEST(form_entry, a_correct_mode_changes_the_row) {
    customer_form f;
    ASSERT_EQ(f.run({"42\r", "ada\r", "#-3"}, 0x4002), 0) << calls_of(f.gui);
    f.find_42();
    f.gui.calls.clear();
    EXPECT_EQ(f.run({"\r", "grace\r", "lyon\r", "#-3"}, 0x4005), 0) << calls_of(f.gui);
    EXPECT_EQ(f.rows(), (std::vector<std::string>{"42|GRACE|lyon|Y|2"})) << calls_of(f.gui);
}
