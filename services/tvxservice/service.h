// tvxservice: the engine built as an API service. The service's side of the engine's start
// (options, usage line, main routine, recovery and OUT values) is installed by service_install.
#pragma once

void service_install();
