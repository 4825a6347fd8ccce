// tvxquery compiling real definitions against a dictionary: the plan printed with -c -d, the
// error listing of a definition that does not compile, and the exit status.
#include <gtest/gtest.h>

#include "tests/tools/tvxquery/query_dict.h"

namespace {

class query_compile : public query_runner {};

TEST_P(query_compile, Explore) {
    write_query("q.enq", "select cname ordno amount from cust orders where custno = 5 and amount > 100 order by ordno\n");
    child_result r = run({"-c", "-d", "q"});
    std::printf("code %d\nOUT[%s]\nERR[%s]\nLIST[%s]\n", r.code, r.out.c_str(), r.err.c_str(),
                read_file((work / "q.err").string()).c_str());
}

INSTANTIATE_TEST_SUITE_P(engines, query_compile, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& i) { return std::string(engine_name(i.param)); });

}  // namespace
