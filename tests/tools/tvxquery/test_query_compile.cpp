#include <gtest/gtest.h>

#include "tests/tools/tvxquery/query_dict.h"

namespace {

class query_compile : public query_runner {};

TEST_P(query_compile, Explore) {
    const char* qs[] = {
        "select cust.cname orders.ordno from cust orders where cust.custno = orders.custno\n",
        "select code from note where code = 5\n",
        "select code from note where code > 5\n",
        "select cname from cust where custno > 5 or region = \"AB\"\n",
        "select cname from cust where custno > 5 and custno < 9 or custno = 20\n",
        "select custno cname from cust order by custno\n",
        "select cust.cname note.code from optional note cust\n",
        "select cust.cname orders.ordno from orders on index 2 cust where cust.custno = orders.custno\n",
        "select cname ordno seq partno from item cust orders where cust.region like \"A%\" and seq between 1 and 3\n",
        "select cname nosuch from cust nothere where cname = 5 order by region\n",
        "select cname, tot = sum(amount) from cust orders group by cname having sum(amount) > 10 format is lst\n",
        "select cname from cust where exists (select ordno from orders where orders.custno = cust.custno)\n",
    };
    int i = 0;
    for (const char* q : qs) {
        std::string name = "q" + std::to_string(i++);
        write_query(name + ".enq", q);
        child_result r = run({"-c", "-d", name});
        std::printf("=== %s code %d\nOUT[%s]\nERR[%s]\nLIST[%s]\n", q, r.code, r.out.c_str(), r.err.c_str(),
                    read_file((work / (name + ".err")).string()).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(engines, query_compile, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& i) { return std::string(engine_name(i.param)); });

}  // namespace
