// Stand-in look-ups of fields, modes, objects and reports for the frontend's tests.
#pragma once

void install_test_lookups();
