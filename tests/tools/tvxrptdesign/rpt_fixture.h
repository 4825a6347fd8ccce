// Runs the report painter's reader over fixture files without a screen, recording what it shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/messages.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/pool.h"
#include "tools/tvxrptdesign/reader.h"

using namespace rptpaint;

inline std::vector<std::string>& rpt_messages() {
    static std::vector<std::string> lines;
    return lines;
}

struct rpt_fixture {
    temp_dir dir;
    scoped_env temp{"TEMP", dir.str().c_str()};
    rpt_fixture() {
        rpt_messages_register();
        rpt_messages().clear();
        rpt_out = {[](const char* t) { rpt_messages().push_back(t); }, [](const char*) { return true; }, nullptr};
        rs = rpt_session{};
        rm.flat_branches = 0;
        rm.whole_report = 0;
        rm.repeat_count = 1;
    }
    ~rpt_fixture() {
        remove_work_files();
        rs = rpt_session{};
        forget_section_text();
        clear_canvas();
        str_pool_free_all();
    }
    // Copies a fixture into the folder and reads its model.
    std::string open(const std::string& name) {
        std::string text = read_file(std::string(TVX_TEST_DATA) + "/data/" + name);
        return open_text(name, text);
    }
    std::string open_text(const std::string& name, const std::string& text) {
        std::string path = dir.write(name, text);
        EXPECT_TRUE(set_file_kind(path));
        rs.file = path;
        rpaint_reload();
        return path;
    }
    // Loads section `index` and lays it out: the load's result.
    int lay_out(int index) {
        rm.cur_group = rm.sections;
        for (int i = 0; i < index && rm.cur_group; ++i) rm.cur_group = rm.cur_group->next;
        rm.group_index = index;
        if (!load_section_text()) return -1;
        int r = load_section_code();
        remove_work_files();
        return r;
    }
    bool said(int number) const {
        for (const std::string& m : rpt_messages())
            if (m.find(msg_text(number)) != std::string::npos) return true;
        return false;
    }
};
