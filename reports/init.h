// Start-up of the report writer: installs the report statements into the engine.
#pragma once

void reports_init();

// The full path of the last spool file the program wrote, empty when none (the report manager
// is started on it).
const char* reports_last_spool();
