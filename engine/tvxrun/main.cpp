// tvxrun: runs a compiled 4GL program.
#include "engine/start.h"
#include "files/init.h"

int main(int argc, char** argv) {
    files_init();
    return engine_main(argc, argv);
}
