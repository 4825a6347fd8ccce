// tvxrun: runs a compiled 4GL program.
#include "engine/start.h"
#include "records/init.h"

int main(int argc, char** argv) {
    records_init();
    return engine_main(argc, argv);
}
