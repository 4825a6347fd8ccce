// The viewer's own operations on its engine channel (the key "Software\LEAFSCOPE\<name>"):
// each reports failure with -1 and a text for the caller to show; a busy mailbox is no error
// (0). Also the thread count of the viewer's process, which the print job watches.
#pragma once

#include <string>

// Checks the channel's three flags and purges at most one stale channel of another report.
int open_view_channel_side(const std::string& key, std::string& error);
// 1 sent; 0 not sent (empty text, or the last request not yet taken); -1 error.
int put_view_request(const std::string& key, const std::string& request, std::string& error);
// 1 answer read; 0 none waiting (or no answer buffer); -1 error.
int take_view_response(const std::string& key, std::string* answer, std::string& error);
// The page total ("END" cut off: mark "Y", else "N"); -1 when TOTALPAGE cannot be read.
int read_view_total(const std::string& key, std::string& mark, std::string& error);
int close_view_channel(const std::string& key, std::string& error);
// EndFlag "2" when the viewer deleted its report, else "1".
int set_view_end_flag(const std::string& key, int deleted, std::string& error);
// 1 when the engine asked for SHOWWINDOW (the request is cleared); 0 otherwise; -1 error.
int take_server_request(const std::string& key, std::string& error);
// Deletes the first other channel whose XmlDate is missing, empty or at least 30 days old.
void purge_stale_channels(const std::string& own_key);
// The number of threads of this process (the entries of /proc/self/task), or -1 after a
// message through the viewer's message routine.
int count_process_threads(const std::string& viewer_folder);
