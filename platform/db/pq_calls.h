// The server engine calls libpq through the entries loaded by its loader: every PQ name below
// stands for its loaded entry.
#pragma once

#include "platform/db/pq_api.h"

// Every call below goes to the loaded library (nothing is called before it is there).
#define PQclear pq_calls.PQclear
#define PQcmdTuples pq_calls.PQcmdTuples
#define PQconnectdbParams pq_calls.PQconnectdbParams
#define PQdescribePrepared pq_calls.PQdescribePrepared
#define PQencryptPasswordConn pq_calls.PQencryptPasswordConn
#define PQenterPipelineMode pq_calls.PQenterPipelineMode
#define PQerrorMessage pq_calls.PQerrorMessage
#define PQexec pq_calls.PQexec
#define PQexecParams pq_calls.PQexecParams
#define PQexitPipelineMode pq_calls.PQexitPipelineMode
#define PQfinish pq_calls.PQfinish
#define PQfreemem pq_calls.PQfreemem
#define PQftype pq_calls.PQftype
#define PQgetResult pq_calls.PQgetResult
#define PQgetisnull pq_calls.PQgetisnull
#define PQgetlength pq_calls.PQgetlength
#define PQgetvalue pq_calls.PQgetvalue
#define PQnfields pq_calls.PQnfields
#define PQnparams pq_calls.PQnparams
#define PQntuples pq_calls.PQntuples
#define PQparamtype pq_calls.PQparamtype
#define PQpipelineSync pq_calls.PQpipelineSync
#define PQprepare pq_calls.PQprepare
#define PQresultErrorField pq_calls.PQresultErrorField
#define PQresultStatus pq_calls.PQresultStatus
#define PQsendQueryParams pq_calls.PQsendQueryParams
#define PQsetNoticeProcessor pq_calls.PQsetNoticeProcessor
#define PQstatus pq_calls.PQstatus
#define PQunescapeBytea pq_calls.PQunescapeBytea
