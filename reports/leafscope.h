// The report viewer library: loaded on first use from the install root's "Util/" folder (or
// by its bare name through the system's library search) and bound export by export. Without
// the library programs still run; each wrapper then answers its missing result (-1, or 0 for
// showXMLWindow), after one warning box per process.
#pragma once

// The library's file name (in the install root's "Util/").
#define LEAFSCOPE_LIBRARY "libleafscope.so"

// 1 when the library is loaded, 0 when it is not available (the warning was shown once).
int leafscope_load();
// The folder the library is looked for in: the install root's "Util", or "../Util".
void leafscope_folder(char* out, int size);

int viewer_start(const char* file, int pages);
int viewer_set_pages(const char* file, int pages, int reload);
int viewer_end(const char* file);
int XMLPrint(const char* file, int from_page, int to_page, const char* printer, int copies, int orientation);
int sendXMLPages(const char* file, const char* page_file, int first, int last);
int showXMLWindow(const char* file);
int getXMLRequest(const char* file, char* buffer, int size);

// Forgets the library and every bound export (tests load another library next).
void leafscope_reset();
