// The system's release text, with its leading what-string marker.
#pragma once

extern const char tvx_release_text[];
