// The entries of libpq that the server engine calls, loaded with its first connection.
#pragma once

#include <libpq-fe.h>

// libpq is loaded with the first connection to a database server: a program that never needs it does not load it, nor the
// libraries it needs, when it starts.
struct pq_api {
    decltype(&::PQclear) PQclear;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQconnectdbParams) PQconnectdbParams;
    decltype(&::PQdescribePrepared) PQdescribePrepared;
    decltype(&::PQencryptPasswordConn) PQencryptPasswordConn;
    decltype(&::PQenterPipelineMode) PQenterPipelineMode;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQexitPipelineMode) PQexitPipelineMode;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQfreemem) PQfreemem;
    decltype(&::PQftype) PQftype;
    decltype(&::PQgetResult) PQgetResult;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQnparams) PQnparams;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQparamtype) PQparamtype;
    decltype(&::PQpipelineSync) PQpipelineSync;
    decltype(&::PQprepare) PQprepare;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQsendQueryParams) PQsendQueryParams;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQunescapeBytea) PQunescapeBytea;
};

// The library's entries once loaded. Every call goes through a connection, and no connection
// is made before pq_library() has loaded them.
extern pq_api pq_calls;
// Loads the library on first use: its entries, or null when it cannot be loaded.
const pq_api* pq_library();
