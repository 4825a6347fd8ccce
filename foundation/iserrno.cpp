/*
 * Defines the one iserrno the program shares, 0 at start.
 */
#include "foundation/iserrno.h"

int iserrno = 0;
