// The entries of libpq that the server engine calls, loaded with its first connection.
#pragma once

#include <libpq-fe.h>

#include "platform/dynlib/dynlib.h"

// libpq is loaded with the first connection to a database server: a program that never needs it does not load it, nor the
// libraries it needs, when it starts.
#define PQ_ENTRIES(X)                                                                              \
    X(PQclear) X(PQcmdTuples) X(PQconnectdbParams) X(PQdescribePrepared) X(PQencryptPasswordConn)  \
    X(PQenterPipelineMode) X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQexitPipelineMode)       \
    X(PQfinish) X(PQfreemem) X(PQftype) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) \
    X(PQnfields) X(PQnparams) X(PQntuples) X(PQparamtype) X(PQpipelineSync) X(PQprepare)           \
    X(PQresultErrorField) X(PQresultStatus) X(PQsendQueryParams) X(PQsetNoticeProcessor)           \
    X(PQstatus) X(PQunescapeBytea)
DYNLIB_TABLE(pq_api, PQ_ENTRIES);

// The library's entries once loaded. Every call goes through a connection, and no connection
// is made before pq_library() has loaded them.
extern pq_api pq_calls;
// Loads the library on first use: its entries, or null when it cannot be loaded.
const pq_api* pq_library();
