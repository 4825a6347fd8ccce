// A viewer run over the export fixtures of pages/ (a basic and a full orders report), with the
// models' working files named and the template root of the report title set.
#pragma once

#include "tests/viewer/pages_fixture.h"
#include "viewer/export/basic.h"
#include "viewer/export/full.h"
#include "viewer/export/output.h"

#include <initializer_list>
#include <string>

class export_run : public pages_run {
protected:
    void SetUp() override {
        pages_run::SetUp();
        the_view.excel_template_key = "Software\\TALVEX\\XMLEXCELTEMPLATE\\Orders";
    }
    void TearDown() override {
        the_export.stop();
        the_export.make_sink = nullptr;
        the_export.basic = basic_export();
        the_export.full = full_export();
        pages_run::TearDown();
    }
    basic_export& open_basic() { return open_model("orders", 1, the_export.basic, basic_export_set_paths); }
    full_export& open_full() { return open_model("orders_full", 2, the_export.full, full_export_set_paths); }
    // Opens the full report, reads its pages (with no message) and chooses the columns.
    void open_full_choosing(std::initializer_list<const char*> columns) {
        full_export& m = open_full();
        std::string msg;
        full_export_read_pages(m, msg);
        ASSERT_EQ(msg, "");
        for (const char* c : columns) m.selected.add(column_path_from_text(c));
    }
    // Opens the two-page report `name` of kind `kind` with model m set to export both pages.
    template <class Model> Model& open_model(const char* name, int kind, Model& m, void (*set_paths)(Model&)) {
        open_report(name, "orders.xsl", 2);
        the_view.report_kind = kind;
        set_paths(m);
        m.first_page = 1;
        m.last_page = 2;
        m.rebuild = 1;
        return m;
    }
};

// The basic model as a user leaves the wizard: heading line 0 chosen, breaks made in the order
// 6, 24, 19, the lines holding "A12" left out, the customer line merged into the rows, and the
// code column sent as text.
inline void lay_out_orders(basic_export& m) {
    m.heading_flags[0] = "1";
    select_heading_lines(m);
    m.breaks = {"6", "24", "19"};
    m.add_exclusion("A12");
    merge_header_record r;
    r.text = "Customer:";
    r.column = 0;
    r.add_field(0, 10, 12);
    m.add_record(r);
    m.columns.undefined = 1;
    build_display_columns(m);
    m.columns.list.back().type = 1;
}
