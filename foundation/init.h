// Start-up of the run-time foundation: gives the platform stand-ins below it what they use of
// the foundation (the run's clock, timer 0 and the signal pipe for the poll loop). Programs
// reach it through the init of the highest library they use; calling it again is harmless.
#pragma once

void foundation_init();
