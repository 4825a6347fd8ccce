// The viewer library's exports: what the engine side and client programs call to start, feed,
// end, print and spool views of XML reports. Results are 0 for success and -1 for failure
// unless stated. The library's message boxes go to the sink installed here (standard error
// until one is installed).
#pragma once

#define LEAFSCOPE_EXPORT extern "C" __attribute__((visibility("default")))

LEAFSCOPE_EXPORT void setLeafScopePath(const char* folder, int client_mode);
LEAFSCOPE_EXPORT int startLeafScope(const char* report, int pages);
LEAFSCOPE_EXPORT int setLeafScopePages(const char* report, int pages, int copy_stylesheet);
LEAFSCOPE_EXPORT int endLeafScope(const char* report);
LEAFSCOPE_EXPORT int sendXMLPages(const char* report, const char* page_file, int first, int last);
LEAFSCOPE_EXPORT int getXMLRequest(const char* report, char* buffer, int size);
LEAFSCOPE_EXPORT void showXMLWindow(const char* report);
LEAFSCOPE_EXPORT int xmlPrint(const char* report, int first, int last, const char* printer, int copies,
                              int orientation);
LEAFSCOPE_EXPORT int xmlSpool(const char* folder, const char* report, int first, int last, const char* printer,
                              int copies, int orientation, char* error);

// The message sink: caption and text of each box (null restores standard error).
using leafscope_message_sink = void (*)(const char* caption, const char* text);
LEAFSCOPE_EXPORT void leafscope_set_message_sink(leafscope_message_sink sink);
