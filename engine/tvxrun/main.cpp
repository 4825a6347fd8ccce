// tvxrun: runs a compiled 4GL program.
#include "engine/start.h"
#include "engine/init.h"

int main(int argc, char** argv) {
    engine_init();
    return engine_main(argc, argv);
}
