// For a dialog's tests: the user's settings kept in a private folder, and the message boxes
// recorded in `boxes` instead of shown; both are given back when the session goes.
#pragma once

#include "platform/registry/keystore.h"
#include "shell/dialog_box.h"
#include "tests/support/support.h"

#include <string>
#include <vector>

inline std::vector<std::string> boxes;  // the texts of the boxes, in order

struct dialog_session {
    temp_dir dir;
    dialog_session() {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        boxes.clear();
        dialog_box = [](const char*, const char* text, box_kind) { boxes.push_back(text); };
    }
    ~dialog_session() {
        dialog_box = dialog_box_modal;
        ks_set_root_dir(ks_root::current_user, "");
    }
    dialog_session(const dialog_session&) = delete;
    dialog_session& operator=(const dialog_session&) = delete;
};
