// The test program of the viewer's window: the toolkit on its offscreen platform, the web
// engine without GPU (and without its sandbox when run as root), the image scheme registered.
#include "tests/support/offscreen_viewer_app.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    offscreen_viewer_app app(argc, argv);
    return run_tests(argc, argv);
}
