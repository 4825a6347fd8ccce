// Loading libpq and its entries (platform/db/pq_api.h).
#include "platform/db/pq_api.h"

#include <dlfcn.h>

pq_api pq_calls;

const pq_api* pq_library() {
    static const bool loaded = [] {
        void* lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        bool ok = lib != nullptr;
        ok = ok && (pq_calls.PQclear = reinterpret_cast<decltype(&::PQclear)>(dlsym(lib, "PQclear")));
        ok = ok && (pq_calls.PQcmdTuples = reinterpret_cast<decltype(&::PQcmdTuples)>(dlsym(lib, "PQcmdTuples")));
        ok = ok && (pq_calls.PQconnectdbParams = reinterpret_cast<decltype(&::PQconnectdbParams)>(dlsym(lib, "PQconnectdbParams")));
        ok = ok && (pq_calls.PQdescribePrepared = reinterpret_cast<decltype(&::PQdescribePrepared)>(dlsym(lib, "PQdescribePrepared")));
        ok = ok && (pq_calls.PQencryptPasswordConn = reinterpret_cast<decltype(&::PQencryptPasswordConn)>(dlsym(lib, "PQencryptPasswordConn")));
        ok = ok && (pq_calls.PQenterPipelineMode = reinterpret_cast<decltype(&::PQenterPipelineMode)>(dlsym(lib, "PQenterPipelineMode")));
        ok = ok && (pq_calls.PQerrorMessage = reinterpret_cast<decltype(&::PQerrorMessage)>(dlsym(lib, "PQerrorMessage")));
        ok = ok && (pq_calls.PQexec = reinterpret_cast<decltype(&::PQexec)>(dlsym(lib, "PQexec")));
        ok = ok && (pq_calls.PQexecParams = reinterpret_cast<decltype(&::PQexecParams)>(dlsym(lib, "PQexecParams")));
        ok = ok && (pq_calls.PQexitPipelineMode = reinterpret_cast<decltype(&::PQexitPipelineMode)>(dlsym(lib, "PQexitPipelineMode")));
        ok = ok && (pq_calls.PQfinish = reinterpret_cast<decltype(&::PQfinish)>(dlsym(lib, "PQfinish")));
        ok = ok && (pq_calls.PQfreemem = reinterpret_cast<decltype(&::PQfreemem)>(dlsym(lib, "PQfreemem")));
        ok = ok && (pq_calls.PQftype = reinterpret_cast<decltype(&::PQftype)>(dlsym(lib, "PQftype")));
        ok = ok && (pq_calls.PQgetResult = reinterpret_cast<decltype(&::PQgetResult)>(dlsym(lib, "PQgetResult")));
        ok = ok && (pq_calls.PQgetisnull = reinterpret_cast<decltype(&::PQgetisnull)>(dlsym(lib, "PQgetisnull")));
        ok = ok && (pq_calls.PQgetlength = reinterpret_cast<decltype(&::PQgetlength)>(dlsym(lib, "PQgetlength")));
        ok = ok && (pq_calls.PQgetvalue = reinterpret_cast<decltype(&::PQgetvalue)>(dlsym(lib, "PQgetvalue")));
        ok = ok && (pq_calls.PQnfields = reinterpret_cast<decltype(&::PQnfields)>(dlsym(lib, "PQnfields")));
        ok = ok && (pq_calls.PQnparams = reinterpret_cast<decltype(&::PQnparams)>(dlsym(lib, "PQnparams")));
        ok = ok && (pq_calls.PQntuples = reinterpret_cast<decltype(&::PQntuples)>(dlsym(lib, "PQntuples")));
        ok = ok && (pq_calls.PQparamtype = reinterpret_cast<decltype(&::PQparamtype)>(dlsym(lib, "PQparamtype")));
        ok = ok && (pq_calls.PQpipelineSync = reinterpret_cast<decltype(&::PQpipelineSync)>(dlsym(lib, "PQpipelineSync")));
        ok = ok && (pq_calls.PQprepare = reinterpret_cast<decltype(&::PQprepare)>(dlsym(lib, "PQprepare")));
        ok = ok && (pq_calls.PQresultErrorField = reinterpret_cast<decltype(&::PQresultErrorField)>(dlsym(lib, "PQresultErrorField")));
        ok = ok && (pq_calls.PQresultStatus = reinterpret_cast<decltype(&::PQresultStatus)>(dlsym(lib, "PQresultStatus")));
        ok = ok && (pq_calls.PQsendQueryParams = reinterpret_cast<decltype(&::PQsendQueryParams)>(dlsym(lib, "PQsendQueryParams")));
        ok = ok && (pq_calls.PQsetNoticeProcessor = reinterpret_cast<decltype(&::PQsetNoticeProcessor)>(dlsym(lib, "PQsetNoticeProcessor")));
        ok = ok && (pq_calls.PQstatus = reinterpret_cast<decltype(&::PQstatus)>(dlsym(lib, "PQstatus")));
        ok = ok && (pq_calls.PQunescapeBytea = reinterpret_cast<decltype(&::PQunescapeBytea)>(dlsym(lib, "PQunescapeBytea")));
        return ok;
    }();
    return loaded ? &pq_calls : nullptr;
}
