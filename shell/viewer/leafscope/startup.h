// The start of a viewing run between the command line and the window: the run read and its
// work files named, the first page (or the engine's report so far) built, the channel taken
// and the search object made; for a print job the print mutex taken and its html built.
#pragma once

#include <string>

// False when the run cannot go on; the reason has been shown through the viewer's message
// routine.
bool prepare_run(const std::string& args);
