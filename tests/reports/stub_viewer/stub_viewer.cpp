// A stand-in for the report viewer library, loaded by the tests in its place: every call is
// appended as one line to the file named by STUB_VIEWER_LOG, and the print export answers
// STUB_VIEWER_RESULT (0 when unset). Built twice: with every export, and (STUB_PRINT_ONLY)
// with only "xmlPrint".
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note(const char* format, ...) {
    const char* log = std::getenv("STUB_VIEWER_LOG");
    if (!log) return;
    FILE* f = std::fopen(log, "a");
    if (!f) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(f, format, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fclose(f);
}

int print_result() {
    const char* v = std::getenv("STUB_VIEWER_RESULT");
    return v ? std::atoi(v) : 0;
}

}  // namespace

extern "C" {

#ifndef STUB_PRINT_ONLY
__attribute__((visibility("default"))) void setLeafScopePath(const char* folder, int client) {
    note("setLeafScopePath %s %d", folder, client);
}

__attribute__((visibility("default"))) int startLeafScope(const char* file, int pages) {
    note("startLeafScope %s %d", file, pages);
    return 0;
}

__attribute__((visibility("default"))) int setLeafScopePages(const char* file, int pages, int copy) {
    note("setLeafScopePages %s %d %d", file, pages, copy);
    return 0;
}

__attribute__((visibility("default"))) int endLeafScope(const char* file) {
    note("endLeafScope %s", file);
    return 0;
}

__attribute__((visibility("default"))) int XMLPrint(const char* file, int from, int to, const char* printer,
                                                    int copies, int orientation) {
    note("XMLPrint %s %d %d %s %d %d", file, from, to, printer, copies, orientation);
    return print_result();
}
#endif

__attribute__((visibility("default"))) int xmlPrint(const char* file, int from, int to, const char* printer,
                                                    int copies, int orientation) {
    note("xmlPrint %s %d %d %s %d %d", file, from, to, printer, copies, orientation);
    return print_result();
}
}
