// tvxrun: runs a compiled 4GL program.
#include "engine/start.h"

int main(int argc, char** argv) { return engine_main(argc, argv); }
