// Loading libpq and its entries (platform/db/pq_api.h).
#include "platform/db/pq_api.h"

pq_api pq_calls;

const pq_api* pq_library() {
    static const bool loaded = dynlib_load("libpq.so.5", pq_calls);
    return loaded ? &pq_calls : nullptr;
}
