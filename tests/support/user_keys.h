// The current user's key store in a folder of the test's own for as long as the object lives;
// the default root again when it goes.
#pragma once

#include <string>

#include "platform/registry/keystore.h"

class scoped_user_keys {
public:
    explicit scoped_user_keys(const std::string& root) { ks_set_root_dir(ks_root::current_user, root); }
    ~scoped_user_keys() { ks_set_root_dir(ks_root::current_user, ""); }
    scoped_user_keys(const scoped_user_keys&) = delete;
    scoped_user_keys& operator=(const scoped_user_keys&) = delete;
};
