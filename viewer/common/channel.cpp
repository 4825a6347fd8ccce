/*
 * Carries requests, answers, the page count and the end signal between an engine and a viewer as
 * strings under one key per report. The engine's open() settles the name, wipes the key and writes
 * fresh values; its other calls work on that name until close() deletes the key. The viewer builds
 * its channel on the name from channel_name_for_viewer() and uses the same values. Requests and
 * responses are one-slot mailboxes: a sender needs the flag at "0" and raises it, a taker needs
 * "1" and lowers it. Neither side waits for the other, so both have to ask again.
 */
#include "viewer/common/channel.h"

#include "platform/process/spawn.h"
#include "platform/registry/keystore.h"
#include "viewer/common/text_util.h"
#include "viewer/common/util.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

const char* const channel_root = "Software\\LEAFSCOPE";

namespace {
const ks_root user = ks_root::current_user;
const std::time_t stale_age = 2592000;  // 30 days
const int max_page = 32767;             // pages travel as FROMPAGE * 65536 + TOPAGE

// open() and channel_in_use() must build the same lock name, or a live channel would look free.
std::string lock_name(const std::string& name) { return "leafscope." + name; }

std::string folder_of(const std::string& path) {
    size_t s = path.find_last_of("/\\");
    return s == std::string::npos ? std::string(".") : path.substr(0, s);
}

// Stops at the first character that is not part of the number, so "12END" gives 12; empty text
// gives 0.
long number(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

}  // namespace

std::string channel_base_name(const std::string& xml_path) {
    size_t s = xml_path.find_last_of("/\\");
    std::string name = s == std::string::npos ? xml_path : xml_path.substr(s + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string channel_alt_name(const std::string& xml_path) {
    // Resolving the folder first makes different spellings of one path hash alike; a folder that
    // can't be resolved is hashed as written. Engine and viewer must get the same result here, or
    // they would use different keys.
    char* real = realpath(folder_of(xml_path).c_str(), nullptr);
    std::string folder = real ? real : folder_of(xml_path);
    std::free(real);
    unsigned h = 2166136261u;  // FNV-1a
    // unsigned char keeps bytes above 127 from being sign-extended, and the unsigned product is
    // meant to wrap.
    for (unsigned char c : folder) h = (h ^ c) * 16777619u;
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%08x", h);
    return channel_base_name(xml_path) + buf;
}

std::string channel_name_for_viewer(const std::string& xml_path) {
    std::string alt = channel_alt_name(xml_path);
    return ks_key_exists(user, channel_key(alt)) ? alt : channel_base_name(xml_path);
}

std::string channel_key(const std::string& name) { return std::string(channel_root) + "\\" + name; }

// Cuts from behind the first "NAME=" to the next ';' or the end: in
// "FLAG=GET;FROMPAGE=3;TOPAGE=5;" the name "TOPAGE" gives "5".
std::string channel_field(const std::string& msg, const char* name) {
    std::string k = std::string(name) + "=";
    size_t p = msg.find(k);
    if (p == std::string::npos) return std::string();
    p += k.size();
    size_t e = msg.find(';', p);
    return msg.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// Tries the lock without waiting. Only a timeout counts as in use; an error from the lock counts
// as free.
bool channel_in_use(const std::string& name) {
    named_mutex probe(lock_name(name));
    return probe.lock(0) == nm_wait::timed_out;
}

bool engine_channel::get(const char* value, std::string& out) {
    return read_reg_string(user, channel_key(name_), value, out) == 0;
}

bool engine_channel::set(const char* value, const std::string& text) {
    return write_reg_string(user, channel_key(name_), value, text) == 0;
}

bool engine_channel::open(const std::string& xml_path, std::string& error) {
    // Drops a channel this object still holds and leaves name_ empty, which the test after the
    // loop depends on.
    close();
    std::string base = channel_base_name(xml_path);
    // Empty for a path such as "dir/" or "dir/.xml". The key path would then lack its channel
    // part, and this method deletes whole trees by that path.
    if (base.empty()) {
        error = "Can't find server registry path.";
        return false;
    }
    std::string alt = channel_alt_name(xml_path);
    // The base name, unless another live engine holds it; then the folder's own name.
    for (const std::string& candidate : {base, alt}) {
        auto lock = std::make_unique<named_mutex>(lock_name(candidate));
        if (lock->lock(0) != nm_wait::timed_out) {  // an error still lets the channel be made
            name_ = candidate;
            lock_ = std::move(lock);
            break;
        }
    }
    if (name_.empty()) name_ = alt;  // our own report's namesake: replaced, as before
    // A key of the other name left by an earlier run of this report would mislead the viewer.
    if (name_ == base && !channel_in_use(alt)) delete_reg_tree(user, channel_key(alt));
    std::string key = channel_key(name_);
    // Starts from nothing, so an EndFlag or XmlSearch of an earlier run can't be read as current.
    delete_reg_tree(user, key);
    // Undoes a half-made channel, so a failed open() keeps neither name nor lock.
    auto fail = [&](const char* text) {
        error = text;
        delete_reg_tree(user, key);
        name_.clear();
        lock_.reset();
        return false;
    };
    if (create_reg_string(user, key, "RequestFlag", "0") != 0 || !set("Request", "") || !set("ResponseFlag", "0") ||
        !set("Response", ""))
        return fail("Can't create RequestFlag.");
    // Empty rather than "0": mark_pages_complete() and pages_complete() report an error until
    // set_total_pages() has stored a count.
    if (!set("TOTALPAGE", "")) return fail("Can't create Total pages.");
    if (!set("EndFlag", "0")) return fail("Can't create EndFlag.");
    if (!set("ServerRequest", "")) return fail("Can't create Server request.");
    set("XmlDate", std::to_string(static_cast<long long>(std::time(nullptr))));
    return true;
}

void engine_channel::close() {
    // The key goes while the lock is still held; with the lock released first, another engine
    // could take the name and lose its fresh key to this delete.
    if (!name_.empty()) delete_reg_tree(user, channel_key(name_));
    name_.clear();
    lock_.reset();
}

int engine_channel::take_request(std::string& request, std::string& error) {
    std::string flag;
    if (!get("RequestFlag", flag)) return error = "Can't get request flag.", -1;
    if (flag != "1") return 0;
    if (!get("Request", request)) return error = "Can't get request.", -1;
    // Lowered only after the text is copied, since send_request() may overwrite Request as soon as
    // it sees "0".
    if (!set("RequestFlag", "0")) return error = "Can't set request flag.", -1;
    return 1;
}

std::optional<int> engine_channel::take_page_request(std::string& error) {
    std::string req;
    if (take_request(req, error) != 1) return std::nullopt;
    if (channel_field(req, "FLAG") != "GET") return std::nullopt;
    long from = number(channel_field(req, "FROMPAGE"));
    long to = number(channel_field(req, "TOPAGE"));
    // A missing page field reads as 0. A refusal leaves error untouched, unlike a failed read.
    if (from < 0 || to < from || to > max_page) return std::nullopt;
    // Pages 3 to 5 give 3 * 65536 + 5 = 196613. The largest result, 32767 * 65536 + 32767 =
    // 2147450879, still fits a 32-bit int.
    return static_cast<int>(from * 65536 + to);
}

bool engine_channel::put_response(const std::string& response, std::string& error) {
    if (response.empty()) return true;
    std::string flag;
    if (!get("ResponseFlag", flag)) return error = "Can't get response flag.", false;
    if (flag != "0") return true;  // the viewer has not taken the last answer: this one is dropped
    if (!set("Response", response)) return error = "Can't set response.", false;
    if (!set("ResponseFlag", "1")) return error = "Can't set response flag.", false;
    return true;
}

bool engine_channel::set_total_pages(int count, std::string& error) {
    if (count < 0) return error = "Total pages is less than 0.", false;
    // Replaces the whole value, so a count stored after mark_pages_complete() also removes the
    // "END" mark.
    if (!set("TOTALPAGE", std::to_string(count))) return error = "Can't set response flag.", false;
    return true;
}

namespace {
// The size test keeps size() - 3 from wrapping below zero on short text.
bool ends_complete(const std::string& t) { return t.size() > 2 && t.compare(t.size() - 3, 3, "END") == 0; }
}  // namespace

bool engine_channel::mark_pages_complete(std::string& error) {
    std::string t;
    if (!get("TOTALPAGE", t) || t.empty()) return error = "Can't get registry total page setting.", false;
    if (ends_complete(t)) return true;
    // "12" becomes "12END"; a second call finds the mark and changes nothing.
    if (!set("TOTALPAGE", t + "END")) return error = "Can't set response flag.", false;
    return true;
}

int engine_channel::pages_complete(std::string& error) {
    std::string t;
    if (!get("TOTALPAGE", t) || t.empty()) return error = "Can't get registry total page setting.", -1;
    return ends_complete(t) ? 1 : 0;
}

bool engine_channel::store_search_buffer(const std::string& text, std::string& error) {
    if (text.empty()) return false;
    if (!set("XmlSearch", text)) return error = "Can't set search buffer.", false;
    return true;
}

bool engine_channel::read_search_buffer(std::string& text, std::string& error) {
    if (!get("XmlSearch", text)) return error = "Can't get search buffer.", false;
    return true;
}

bool engine_channel::request_show_window() {
    std::string v;
    if (!get("ServerRequest", v)) return false;
    // A request still waiting is left as it is and counts as success.
    return !v.empty() || set("ServerRequest", "server=SHOWWINDOW;");
}

void engine_channel::set_viewer_pid(pid_t pid) {
    // The channel name in the variable keeps the pids of several channels apart;
    // check_viewer_alive() reads it back from this process's environment.
    setenv((name_ + "lspid").c_str(), std::to_string(pid).c_str(), 1);
}

int engine_channel::check_viewer_alive(std::string& error) {
    std::string end;
    if (!get("EndFlag", end)) return error = "Can't get end-flag.", -1;
    // The viewer's own flag decides before any process check, and only it can tell a deleted
    // report from a plain end.
    if (end == "1") return -1;
    if (end == "2") return -3;
    const char* v = std::getenv((name_ + "lspid").c_str());
    if (!v || !*v) return error = "Can't get leafscope pid.", -1;
    pid_t pid = static_cast<pid_t>(std::strtol(v, nullptr, 10));
    // kill() and waitpid() treat zero and most negative ids as groups of processes, so such a
    // value must not reach them.
    if (pid <= 0) return -1;
    // A child that ended stays a zombie until reaped, and a zombie still answers kill(pid, 0).
    int code = 0;
    int w = proc_wait(pid, 0, &code);
    if (w == 1) return -1;
    if (w == 0) return 0;
    int status = 0;
    // Reached when proc_wait() gave neither 0 nor 1. WNOHANG returns at once: the pid means the
    // child has ended and is now reaped, 0 that it still runs.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return -1;
    if (r == 0) return 0;
    // waitpid() failed, as it does for a process that is not a child. Signal 0 only tests
    // existence, and EPERM means the process exists but may not be signalled.
    return kill(pid, 0) == 0 || errno == EPERM ? 0 : -1;
}

bool viewer_channel::send_request(const std::string& request) {
    std::string key = channel_key(name_), flag;
    if (read_reg_string(user, key, "RequestFlag", flag) != 0 || flag != "0") return false;
    // A failed write of the text stops before the flag is raised, so the engine is not told of a
    // request that isn't there.
    return write_reg_string(user, key, "Request", request) == 0 && write_reg_string(user, key, "RequestFlag", "1") == 0;
}

bool viewer_channel::take_response(std::string& response) {
    std::string key = channel_key(name_), flag;
    if (read_reg_string(user, key, "ResponseFlag", flag) != 0 || flag != "1") return false;
    if (read_reg_string(user, key, "Response", response) != 0) return false;
    return write_reg_string(user, key, "ResponseFlag", "0") == 0;
}

bool viewer_channel::read_total_pages(int& pages, bool& complete) {
    std::string t;
    if (read_reg_string(user, channel_key(name_), "TOTALPAGE", t) != 0) return false;
    // Before the first count the value is empty, which gives 0 pages, not complete, and still a
    // true result.
    pages = static_cast<int>(number(t));
    complete = ends_complete(t);
    return true;
}

bool viewer_channel::take_server_request() {
    std::string key = channel_key(name_), v;
    if (read_reg_string(user, key, "ServerRequest", v) != 0 || v.empty()) return false;
    // Cleared before it is judged, so an unknown request also frees the slot for
    // request_show_window().
    write_reg_string(user, key, "ServerRequest", "");
    return channel_field(v, "server") == "SHOWWINDOW";
}

bool viewer_channel::set_end_flag(int code) {
    return write_reg_string(user, channel_key(name_), "EndFlag", std::to_string(code)) == 0;
}

std::string viewer_channel::purge_stale(std::time_t now) {
    for (const std::string& other : ks_subkey_names(user, channel_root)) {
        if (equal_nocase(other, name_)) continue;
        std::string date;
        bool stale;
        if (read_reg_string(user, channel_key(other), "XmlDate", date) != 0 || date.empty()) {
            // XmlDate is written last: an engine still making this channel holds its lock.
            stale = !channel_in_use(other);
        } else {
            long long t = std::strtoll(date.c_str(), nullptr, 10);
            // An age of exactly 2592000 seconds is already stale. Text that gives 0 or less is no
            // usable date, and that channel is kept.
            stale = t > 0 && now - t >= stale_age;
        }
        if (stale) {
            delete_reg_tree(user, channel_key(other));
            return other;
        }
    }
    return std::string();
}
