// tvxrun: runs a compiled 4GL program.
#include "engine/start.h"
#include "screen/init.h"

int main(int argc, char** argv) {
    screen_init();
    return engine_main(argc, argv);
}
