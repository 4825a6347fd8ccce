// Start-up of the record layer: registers its memory file driver (file type M) and its record
// conversions of E and P lines with the file layer, after the file layer's start-up. Programs
// call it, directly or through the init of a higher library; calling it again is harmless.
#pragma once

void records_init();
