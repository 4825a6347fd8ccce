// Signal-protected sections: a signal that arrives inside one is handled when it ends.
#pragma once

void sig_hold();     // enters a protected section
void sig_release();  // leaves it and handles a deferred signal
