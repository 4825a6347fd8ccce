// The test program's start: the engine's services for the record layer, with the chains that
// the tests define in place of the engine's interpreter.
#include "engine/init.h"
#include "engine/screen_rt/init.h"
#include "records/engine_services.h"
#include "tests/records/chains.h"
#include "tests/support/support.h"

int main(int argc, char** argv) {
    engine_init();
    screen_rt_init();
    engine_services s = engine_calls;
    s.run_ops = chain_run_ops;
    engine_services_install(s);
    return run_tests(argc, argv);
}
