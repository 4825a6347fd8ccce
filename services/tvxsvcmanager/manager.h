// tvxsvcmanager: the service manager of one dataset. It answers the broker for the dataset,
// lists the API procedures of the configured programs and starts service processes on request.
#pragma once

[[noreturn]] void svcmgr_main(int argc, char** argv);
// Every end of the manager: closes the started services, removes its pid file, ends with code.
[[noreturn]] void svcmgr_tidy_up(int code);
