// Start-up of the compiler library: installs the statement compilers' look-ups into the
// expression compiler, after the file layer's start-up. tvxcompile calls it first thing.
#pragma once

void compiler_init();
