// Start-up of the report writer: installs the report statements into the engine.
#pragma once

void reports_init();
