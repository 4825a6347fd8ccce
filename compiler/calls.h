// Statements that move between entries and programs or shape a menu: DO, EXIT, OPTION, LINK and
// VERSION-NUMBER.
#pragma once

int compile_do();
int compile_exit();
int compile_option();
int compile_link();
int compile_version_number();
