// Binding of the report viewer library: dlopen on first use, dlsym per export on its first
// call, the arguments passed through unchanged.
#include "reports/leafscope.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "foundation/install.h"
#include "foundation/message_box.h"

namespace {

// Lets the program call the viewer without linking to it. A wrapper asks bind for its export; bind
// loads the library through leafscope_load if needed, looks the name up and keeps the address in
// bound, so later calls go straight through. The library handle, the load state and the bound
// addresses are shared by all wrappers and are reset together.
enum class load_state { not_tried, loaded, failed };

void* library = nullptr;
load_state state = load_state::not_tried;

using start_fn = int (*)(const char*, int);
using set_pages_fn = int (*)(const char*, int, int);
using end_fn = int (*)(const char*);
using print_fn = int (*)(const char*, int, int, const char*, int, int);
using send_fn = int (*)(const char*, const char*, int, int);
using show_fn = void (*)(const char*);
using request_fn = int (*)(const char*, char*, int);
using set_path_fn = void (*)(const char*, int);

// The exports bound so far; none until their first call.
struct exports {
    start_fn start = nullptr;
    set_pages_fn set_pages = nullptr;
    end_fn end = nullptr;
    print_fn print = nullptr;
    send_fn send = nullptr;
    show_fn show = nullptr;
    request_fn request = nullptr;
} bound;

// Binds an export on first use: false when the library or the export is missing.
template <typename F>
bool bind(F& slot, const char* name, const char* other = nullptr) {
    // A filled slot is trusted without looking at the load state, which is why leafscope_reset
    // must empty the slots. A missing export is not remembered, so the next call looks it up
    // again.
    if (slot) return true;
    if (!leafscope_load()) return false;
    void* address = dlsym(library, name);
    // Some exports have a second spelling, tried only when the first is absent.
    if (!address && other) address = dlsym(library, other);
    if (!address) return false;
    slot = reinterpret_cast<F>(address);
    return true;
}

}  // namespace

void leafscope_folder(char* out, int size) {
    install_root_once();
    std::string root = tvx_root();
    std::string folder;
    // A root of "/opt/x" or "/opt/x/" gives "/opt/x/Util"; without a root the folder is relative
    // to the working directory.
    if (root.empty()) folder = "../Util";
    else if (root.back() == '/' || root.back() == '\\') folder = root + "Util";
    else folder = root + "/Util";
    std::snprintf(out, static_cast<size_t>(size), "%s", folder.c_str());
}

int leafscope_load() {
    if (state == load_state::loaded) return 1;
    // A failure sticks: neither the search nor the warning box is repeated until leafscope_reset.
    if (state == load_state::failed) return 0;
    char folder[4096];
    leafscope_folder(folder, sizeof folder);
    std::string path = std::string(folder) + "/" LEAFSCOPE_LIBRARY;
    // RTLD_NOW makes an unresolved function fail here, where it is handled, and not in a later
    // viewer call.
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) library = dlopen(LEAFSCOPE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state = load_state::failed;
        message_box("TALVEX Error", "Can't find/load Util/" LEAFSCOPE_LIBRARY, BOX_WARNING);
        return 0;
    }
    state = load_state::loaded;
    // The viewer's folder, client mode off.
    if (auto set_path = reinterpret_cast<set_path_fn>(dlsym(library, "setLeafScopePath"))) set_path(folder, 0);
    return 1;
}

int viewer_start(const char* file, int pages) {
    return bind(bound.start, "startLeafScope") ? bound.start(file, pages) : -1;
}

int viewer_set_pages(const char* file, int pages, int reload) {
    return bind(bound.set_pages, "setLeafScopePages") ? bound.set_pages(file, pages, reload) : -1;
}

int viewer_end(const char* file) { return bind(bound.end, "endLeafScope") ? bound.end(file) : -1; }

int XMLPrint(const char* file, int from_page, int to_page, const char* printer, int copies, int orientation) {
    if (!bind(bound.print, "XMLPrint", "xmlPrint")) return -1;
    return bound.print(file, from_page, to_page, printer, copies, orientation);
}

int sendXMLPages(const char* file, const char* page_file, int first, int last) {
    return bind(bound.send, "sendXMLPages") ? bound.send(file, page_file, first, last) : -1;
}

int showXMLWindow(const char* file) {
    // The export returns nothing, so the answer is 0 whether or not it could be called.
    if (bind(bound.show, "showXMLWindow")) bound.show(file);
    return 0;
}

int getXMLRequest(const char* file, char* buffer, int size) {
    return bind(bound.request, "getXMLRequest") ? bound.request(file, buffer, size) : -1;
}

void leafscope_reset() {
    if (library) dlclose(library);
    library = nullptr;
    state = load_state::not_tried;
    // After dlclose the old addresses are no longer valid; clearing them forces a fresh lookup.
    bound = {};
}
