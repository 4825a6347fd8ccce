// The view channel: the values of one key of the current user's key store,
// "Software\LEAFSCOPE\<channel name>", through which the engine side and the viewer exchange
// requests, responses, the page count and the end of the viewer. Each mailbox has one writer of
// the text and the raised flag and one reader that lowers it; the text is written before the
// flag (every key-store write is atomic), so a reader never sees the flag before the text.
//
// The engine side holds the lock "leafscope.<channel name>" while its channel lives, so a
// channel of another live engine is never taken over: a second report of the same base name in
// another folder gets the name "<base>.<folder hash>" (the viewer finds it by the same rule).
#pragma once

#include "viewer/common/named_mutex.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

extern const char* const channel_root;  // "Software\LEAFSCOPE"

// The report's base name: its file name without the text from the last '.'.
std::string channel_base_name(const std::string& xml_path);
// The name of the channel for a report when a live channel holds the base name.
std::string channel_alt_name(const std::string& xml_path);
// The viewer's side of the naming rule: the alternative name when that key exists, else the
// base name.
std::string channel_name_for_viewer(const std::string& xml_path);
std::string channel_key(const std::string& name);

// One field "NAME=value" of a message ("" when missing).
std::string channel_field(const std::string& msg, const char* name);

// Engine side of one channel.
class engine_channel {
public:
    // Opens the channel of the report: picks the name, deletes its old key, writes the fresh
    // values. False with the message in `error`.
    bool open(const std::string& xml_path, std::string& error);
    void close();  // deletes the key and releases the name
    const std::string& name() const { return name_; }

    // Takes a waiting request: 1 taken, 0 none waiting, -1 failure (message in error).
    int take_request(std::string& request, std::string& error);
    // Takes a page request: FROMPAGE * 65536 + TOPAGE, or nothing (also for a request that is
    // not a GET, has TOPAGE below FROMPAGE or a page of 32768 and more: consumed and refused).
    std::optional<int> take_page_request(std::string& error);
    bool put_response(const std::string& response, std::string& error);
    bool set_total_pages(int count, std::string& error);
    bool mark_pages_complete(std::string& error);
    // 1 complete, 0 not, -1 failure.
    int pages_complete(std::string& error);
    bool store_search_buffer(const std::string& text, std::string& error);
    bool read_search_buffer(std::string& text, std::string& error);
    bool request_show_window();
    // Records the viewer's process id in the variable "<name>lspid".
    void set_viewer_pid(pid_t pid);
    // 0 running, -1 gone (or its state cannot be read), -3 gone after deleting the report.
    int check_viewer_alive(std::string& error);

private:
    bool get(const char* value, std::string& out);
    bool set(const char* value, const std::string& text);
    std::string name_;
    std::unique_ptr<named_mutex> lock_;
};

// Viewer side.
class viewer_channel {
public:
    explicit viewer_channel(const std::string& name) : name_(name) {}
    const std::string& name() const { return name_; }
    // Sends when the request mailbox is free; false when busy (the request is dropped).
    bool send_request(const std::string& request);
    // Takes a waiting response: true when one was taken.
    bool take_response(std::string& response);
    // The page count seen (largest so far kept by the caller) and whether "END" is there.
    bool read_total_pages(int& pages, bool& complete);
    // Clears a waiting show-window request; true when it asked for SHOWWINDOW.
    bool take_server_request();
    bool set_end_flag(int code);  // 1 closed, 2 closed after deleting the report
    // Removes at most one stale channel of another report; its name, or "".
    std::string purge_stale(std::time_t now);

private:
    std::string name_;
};

// A channel whose XmlDate is missing is taken for stale only when no engine holds its lock.
bool channel_in_use(const std::string& name);
