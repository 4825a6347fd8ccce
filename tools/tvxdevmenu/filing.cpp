// The Filing menu's operations on a program's files: the files a typed name names, and copy,
// rename and delete of all of them.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/paths.h"
#include "tools/tvxdevmenu/devmenu.h"
#include "tools/tvxdevmenu/messages.h"

namespace {
bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool own_ext(const std::string& typed) {
    size_t base = typed.find_last_of("/\\");
    return typed.find('.', base == std::string::npos ? 0 : base + 1) != std::string::npos;
}

// Pairs of files of the slots whose flag has `bit`, from the typed source and target names.
struct pair_list {
    std::vector<std::string> from, to;
};

bool build_pairs(const std::string& from, std::string to, int bit, pair_list* out) {
    std::string error;
    std::vector<std::string> src = dm_named_files(from, false, &error);
    if (src.empty()) {
        dm_msg.show(error);
        return false;
    }
    if (!dm_exists(src[0])) {
        dm_msg.show(dm_named(17109, src[0], 17126));
        return false;
    }
    if (is_dir(to)) {
        if (to.back() != '/' && to.back() != '\\') to += '/';
        std::string name = path_last_part(src[0].c_str());
        to += name.substr(0, name.find('.'));
    }
    std::vector<std::string> dst = dm_named_files(to, false, &error);
    if (dst.empty()) {
        dm_msg.show(error);
        return false;
    }
    if (!dm_check_name_length(dst[0])) return false;
    bool single = own_ext(from) || own_ext(to);
    for (size_t k = 0; k < src.size() && k < dst.size(); ++k) {
        if (!(dm.slot_flags[single ? 0 : k] & bit) && !single) continue;
        if (single) {
            out->from.push_back(src[0]);
            out->to.push_back(dst[0]);
            break;
        }
        if (!dm_exists(src[k])) continue;
        out->from.push_back(src[k]);
        out->to.push_back(dst[k]);
    }
    // Every target is tested before anything is touched: none may exist.
    for (const auto& t : out->to)
        if (dm_exists(t)) {
            dm_msg.show(dm_named(17109, t, 17111));
            return false;
        }
    return true;
}
}  // namespace

std::vector<std::string> dm_named_files(const std::string& typed, bool first_slot_only, std::string* error) {
    if (typed.find("..") != std::string::npos) {
        *error = dm_text(17116);
        return {};
    }
    std::string path = dm_has_sep(typed) ? typed : dm.source_dir + typed;
    if (own_ext(typed)) return {path};
    std::vector<std::string> out;
    for (int k = 0; k < DM_SLOTS && !dm.ext_slots[k].empty(); ++k) {
        out.push_back(path + dm.ext_slots[k]);
        if (first_slot_only) break;
    }
    return out;
}

bool dm_check_name_length(const std::string& path) {
    if (std::strlen(path_last_part(path.c_str())) > 14) {
        dm_msg.show(dm_text(17145));
        return false;
    }
    return true;
}

bool dm_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool dm_has_sep(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

std::string dm_dir_without_sep(const std::string& dir) {
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) return dir.substr(0, dir.size() - 1);
    return dir;
}

bool dm_write_all(int fd, const void* buf, size_t size) {
    const char* p = static_cast<const char*>(buf);
    for (size_t done = 0; done < size;) {
        ssize_t w = write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// The target is created new (it must not exist); a failed copy leaves no part-written target.
int dm_copy_file(const std::string& from, const std::string& to, bool message) {
    if (from == to) {
        dm_msg.status(dm_text(17130));
        return 0;
    }
    int in = open(from.c_str(), O_RDONLY);
    if (in < 0) {
        dm_msg.show(dm_named(17131, from));
        return 0;
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) {
        dm_msg.show(dm_named(17132, to));
        close(in);
        return 0;
    }
    char buf[512];
    bool ok = true;
    for (;;) {
        ssize_t r = read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) ok = false;
        if (r <= 0) break;
        if (!dm_write_all(out, buf, static_cast<size_t>(r))) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(to.c_str());
        dm_msg.show(dm_named(17132, to));
        return 0;
    }
    if (message) dm_msg.show(dm_named(17109, to, 17113));
    return 1;
}

int dm_delete_files(const std::string& typed) {
    std::string error;
    std::vector<std::string> files = dm_named_files(typed, false, &error);
    if (files.empty()) {
        dm_msg.show(error);
        return 0;
    }
    if (!dm_exists(files[0])) {
        dm_msg.show(dm_named(17109, files[0], 17117));
        return 0;
    }
    dm.reload = true;
    bool single = own_ext(typed);
    for (size_t k = 0; k < files.size(); ++k) {
        if (!single && !(dm.slot_flags[k] & 1)) continue;
        if (dm_exists(files[k])) {
            if (unlink(files[k].c_str()) != 0)
                dm_msg.show(dm_named(17120, files[k]));
            else
                dm_msg.show(dm_named(17109, files[k], 17121));
        }
        if (single) break;
    }
    return 1;
}

int dm_copy_files(const std::string& from, const std::string& to) {
    pair_list pairs;
    if (!build_pairs(from, to, 2, &pairs)) return 0;
    dm.reload = true;
    for (size_t k = 0; k < pairs.from.size(); ++k)
        if (!dm_copy_file(pairs.from[k], pairs.to[k], true)) return 0;
    return 1;
}

int dm_rename_files(const std::string& from, const std::string& to) {
    pair_list pairs;
    if (!build_pairs(from, to, 4, &pairs)) return 0;
    dm.reload = true;
    for (size_t k = 0; k < pairs.from.size(); ++k) {
        if (!dm_copy_file(pairs.from[k], pairs.to[k], false)) return 0;
        if (unlink(pairs.from[k].c_str()) != 0) {
            dm_msg.show(dm_named(17143, pairs.from[k]));
            unlink(pairs.to[k].c_str());
            return 0;
        }
        dm_msg.show((dm_named(17109, pairs.from[k], 17144) + " '" + pairs.to[k] + "'").substr(0, 79));
    }
    return 1;
}
