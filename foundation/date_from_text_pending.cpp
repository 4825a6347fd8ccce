// Least body until the real ones land: no date, time or date-time text is understood.
#include "records/value_services.h"

int32_t date_from_text(const char*) { return -1; }
int32_t time_parse(const char*) { return -1; }
int32_t datetime_parse(const char*) { return -1; }
