// Least body until the real one lands: no file server has flagged the database.
#include "records/neighbours_pending.h"

int srv_db_locked = 0;
