// The table of fixture queries of the executor: each query's text lines over the fixture rows
// (customers, orders and their items), shared by the tests on SQLite and on PostgreSQL.
#pragma once

#include <string>
#include <vector>

#include "tests/tools/tvxquery/query_dict.h"

struct line_case {
    const char* name;
    const char* option;
    const char* query;
    const char* out;
};

// The items of the fixture orders: order 10 has sequence numbers 1 to 3, 11 has 1 and 2, 12 has
// 1 and 13 has 1 to 4. 0, or -1.
inline int fill_items() {
    std::vector<query_row> items;
    for (auto [ordno, count] : {std::pair{10, 3}, {11, 2}, {12, 1}, {13, 4}})
        for (int seq = 1; seq <= count; ++seq)
            items.push_back({{"ordno", std::to_string(ordno)}, {"seq", std::to_string(seq)},
                             {"partno", seq % 2 ? "P1" : "P2"}});
    return fill_query_object("item", items);
}

// The ledger entries of the fixture orders, amounts of two decimals held in binary (cash) and in
// base 100 (dcash): order 10 has 0.29, -0.30 and 12.50 (groups T2, T1, T2), 11 has 0.01 and 0.02
// (T1, T3), 12 has 1000000.01 and 1000000.02 (T3), 13 has 30 entries of 0.10 (odd numbers, T1)
// and 0.07 (even, T2), their dcash negated. 0, or -1.
inline int fill_ledger() {
    std::vector<query_row> rows;
    auto add = [&](int ordno, int entno, const char* cash, const char* dcash, const char* grp) {
        rows.push_back({{"ordno", std::to_string(ordno)}, {"entno", std::to_string(entno)}, {"cash", cash},
                        {"dcash", dcash}, {"grp", grp}});
    };
    add(10, 1, "0.29", "0.29", "T2");
    add(10, 2, "-0.30", "-0.30", "T1");
    add(10, 3, "12.50", "12.50", "T2");
    add(11, 1, "0.01", "0.01", "T1");
    add(11, 2, "0.02", "0.02", "T3");
    add(12, 1, "1000000.01", "1000000.01", "T3");
    add(12, 2, "1000000.02", "1000000.02", "T3");
    for (int e = 1; e <= 30; ++e) add(13, e, e % 2 ? "0.10" : "0.07", e % 2 ? "-0.10" : "-0.07", e % 2 ? "T1" : "T2");
    return fill_query_object("ledger", rows);
}

// The statistics line of a run's messages ("4 records extracted (from 4 records tested)").
inline std::string statistics_of(const std::string& err) {
    size_t at = err.find(" records tested)");
    if (at == std::string::npos) return {};
    size_t begin = err.rfind('\n', at);
    return err.substr(begin == std::string::npos ? 0 : begin + 1, at - (begin == std::string::npos ? 0 : begin + 1));
}

inline const std::vector<line_case>& line_cases() {
    static const std::vector<line_case> cases = {
        {"Bars", "-e", "select cname custno from cust order by custno\n",
         "Able|1\r\nBaker \"B\"|2\r\nCarter|3\r\nDane|4\r\n"},
        {"CommasQuoteDoubling", "-l", "select cname custno from cust order by custno\n",
         "\"Able\",1\r\n\"Baker \"\"B\"\"\",2\r\n\"Carter\",3\r\n\"Dane\",4\r\n"},
        {"Join", "-e",
         "select cust.cname orders.ordno orders.amount from cust orders\n"
         "where cust.custno = orders.custno\norder by ordno\n",
         "Able|10|12.50\r\nAble|11|7.25\r\nCarter|12|100.00\r\nBaker \"B\"|13|1.00\r\n"},
        {"AutomaticJoin", "-e", "select cname ordno from cust orders where custno > 0 order by ordno\n",
         "Able|10\r\nAble|11\r\nCarter|12\r\nBaker \"B\"|13\r\n"},
        // Two numeric fields of different storage compared by value, in both directions.
        {"FieldsCompared", "-e", "select ordno from orders where amount < ordno order by ordno\n",
         "11\r\n13\r\n"},
        {"FieldsCompared2", "-e", "select ordno from orders where amount >= ordno order by ordno\n",
         "10\r\n12\r\n"},
        {"Between", "-e", "select custno from cust where custno between 2 and 3 order by custno\n",
         "2\r\n3\r\n"},
        {"TwoRanges", "-e",
         "select custno from cust where custno between 1 and 1 or custno between 3 and 4 order by custno\n",
         "1\r\n3\r\n4\r\n"},
        {"InList", "-e", "select custno from cust where region in (\"AB\", \"EF\") order by custno\n",
         "1\r\n3\r\n4\r\n"},
        {"DistinctNotAdjacent", "-e", "select distinct region from cust\n",
         "AB\r\nCD\r\nEF\r\n"},
        {"Optional", "-e",
         "select cust.custno orders.ordno from cust optional orders\n"
         "where cust.custno = orders.custno and cust.custno > 1\norder by custno\n",
         "2|13\r\n3|12\r\n4|0\r\n"},
        {"Calculated", "-e",
         "select ordno, twice = amount * 2 from orders where amount > 5 order by ordno\n",
         "10|25.00\r\n11|14.50\r\n12|200.00\r\n"},
        {"ExistsCorrelated", "-e",
         "select custno cname from cust\n"
         "where exists (select ordno from orders where orders.custno = cust.custno)\n",
         "1|Able\r\n2|Baker \"B\"\r\n3|Carter\r\n"},
        {"InSubquery", "-e",
         "select custno from cust where custno in (select custno from orders where amount > 5)\n",
         "1\r\n3\r\n"},
        {"NotInSubquery", "-e", "select custno from cust where not custno in (select custno from orders)\n",
         "4\r\n"},
        {"AllSubquery", "-e", "select ordno from orders where amount >= all (select amount from orders)\n",
         "12\r\n"},
        {"AnySubquery", "-e", "select custno from cust where custno < any (select custno from orders)\n",
         "1\r\n2\r\n"},
        // NOT of a negated sub-query test is the test itself; NOT of ANY is ALL of the inverted
        // relation and NOT of ALL is ANY of it (an empty sub-query: ALL true, ANY false).
        {"NotOfNotIn", "-e", "select custno, n = count(*) from cust where not (not custno in (select custno from orders where amount > 5))\ngroup by custno\n",
         "1|1\r\n3|1\r\n"},
        {"NotOfNotInLoose", "-e", "select custno from cust where not not custno in (select custno from orders where amount > 5)\n",
         "1\r\n3\r\n"},
        {"NotOfNotExists", "-e",
         "select custno, n = count(*) from cust where not (not exists (select ordno from orders where orders.custno = cust.custno))\ngroup by custno\n",
         "1|1\r\n2|1\r\n3|1\r\n"},
        {"NotOfAny", "-e", "select custno, n = count(*) from cust where not (custno < any (select custno from orders))\ngroup by custno\n",
         "3|1\r\n4|1\r\n"},
        {"NotOfAll", "-e", "select custno from cust where not (custno >= all (select custno from orders))\n",
         "1\r\n2\r\n"},
        {"NotOfAnyOfNoRow", "-e", "select custno from cust where not (custno = any (select custno from orders where ordno > 99))\n",
         "1\r\n2\r\n3\r\n4\r\n"},
        {"NotOfAllOfNoRow", "-e", "select custno from cust where not (custno = all (select custno from orders where ordno > 99))\n",
         ""},
        {"NotOfNotAny", "-e", "select custno from cust where not (not custno < any (select custno from orders))\n",
         "1\r\n2\r\n"},
        {"NotExistsInParentheses", "-e",
         "select custno, n = count(*) from cust where (not exists (select ordno from orders where orders.custno = cust.custno))\n"
         "group by custno\n",
         "4|1\r\n"},
        {"NotOfAValueInParentheses", "-e", "select custno from cust where (not custno - 2)\n", "2\r\n"},
        {"SingleValue", "-e",
         "select ordno from orders where amount = (select amount from orders where ordno = 12)\n",
         "12\r\n"},
        {"GroupCount", "-e", "select region, n = count(*) from cust group by region\n",
         "AB|2\r\nCD|1\r\nEF|1\r\n"},
        {"GroupHaving", "-e",
         "select region, tot = sum(amount) from cust orders where cust.custno = orders.custno\n"
         "group by region having sum(amount) > 10\n",
         "AB|119.75\r\n"},
        // AVG used twice: in a column and in HAVING, the same value both times.
        {"AverageTwice", "-e",
         "select custno, mean = avg(amount) from orders group by custno having avg(amount) > 5\n",
         "1|9.88\r\n3|100.00\r\n"},
        // Every distinct value of a group counts once, the last row of the group too.
        {"DistinctAggregate", "-e", "select n = count(distinct region), m = count(*) from cust\n",
         "3|4\r\n"},
        {"AggregatesOverNoRow", "-e", "select n = count(*) from cust where custno > 99\n", ""},
        {"MaxMinText", "-e", "select hi = max(cname), lo = min(cname) from cust\n",
         "Dane|Able\r\n"},
        // Built-in functions in columns and in WHERE.
        {"BuiltinsInColumns", "-e",
         "select custno, up = upper_case(cname), part = sub_string(cname, 2, 3), len = string_length(cname)\n"
         "from cust where custno < 3 order by custno\n",
         "1|ABLE|bl|4\r\n2|BAKER \"B\"|ak|9\r\n"},
        {"BuiltinsNumbers", "-e",
         "select ordno, s = sign_of(amount - 10), r = square_root(amount * 4), p = power_of(2, 3)\n"
         "from orders where abs(amount - 10) < 5 order by ordno\n",
         "10|1|7.071068|8.000000\r\n11|-1|5.385165|8.000000\r\n"},
        {"BuiltinInWhere", "-e",
         "select custno from cust where lower_case(cname) = \"carter\"\n", "3\r\n"},
        {"JoinByKey", "-l",
         "select cust.cname orders.ordno orders.amount from cust orders\n"
         "where cust.custno = orders.custno\norder by ordno\n",
         "\"Able\",10,12.50\r\n\"Able\",11,7.25\r\n\"Carter\",12,100.00\r\n\"Baker \"\"B\"\"\",13,1.00\r\n"},
        {"TwoRangesReadInOrder", "-e", "select custno from cust where custno between 1 and 1 or custno between 3 and 4\n",
         "1\r\n3\r\n4\r\n"},
        {"TextKeyRange", "-e", "select region custno from cust where region between \"AB\" and \"CD\" order by custno\n",
         "AB|1\r\nCD|2\r\nAB|3\r\n"},
        // Joins grouped by the key the first object is read by, with ranges, sums and maxima.
        {"GroupJoinCount", "-e",
         "select orders.custno, n = count(*) from orders item where orders.ordno = item.ordno\ngroup by custno\n",
         "1|5\r\n2|4\r\n3|1\r\n"},
        {"GroupJoinRange", "-l",
         "select orders.custno, n = count(*), s = sum(item.seq), hi = max(item.seq), lo = min(orders.amount)\n"
         "from orders item where orders.ordno = item.ordno and item.seq between 2 and 3\ngroup by custno\n",
         "1,3,7,3,7.25\r\n2,2,5,3,1.00\r\n"},
        {"GroupJoinHavingAverage", "-e",
         "select orders.custno, n = count(*), m = avg(item.seq) * 2 from orders item\n"
         "where orders.ordno = item.ordno and item.seq <> 2\ngroup by custno having avg(item.seq) > 1 and count(*) < 4\n",
         "1|3|3\r\n2|3|5\r\n"},
        {"GroupDistinctCount", "-e",
         "select orders.custno, parts = count(distinct item.partno), seqs = count(distinct item.seq), t = sum(distinct item.seq)\n"
         "from orders item where orders.ordno = item.ordno\ngroup by custno\n",
         "1|2|3|6\r\n2|2|4|10\r\n3|1|1|1\r\n"},
        {"GroupSortedDescending", "-e",
         "select orders.ordno, n = count(*) from orders item where orders.ordno = item.ordno and orders.ordno >= 11\n"
         "group by ordno\norder by ordno desc\n",
         "13|4\r\n12|1\r\n11|2\r\n"},
        {"GroupOptional", "-e",
         "select cust.custno, n = count(*) from cust optional orders where cust.custno = orders.custno\ngroup by custno\n",
         "1|2\r\n2|1\r\n3|1\r\n4|1\r\n"},
        {"GroupByLaterObject", "-e",
         "select item.partno, n = count(*) from orders item where orders.ordno = item.ordno\ngroup by partno\n",
         "P1|6\r\nP2|4\r\n"},
        // Sums and averages of amounts with decimals, negative ones and many cents among them;
        // the average of customer 2 (0.085) is half a cent, rounded up.
        {"GroupDecimalSums", "-e",
         "select orders.custno, n = count(*), s = sum(ledger.cash), a = avg(ledger.cash), d = sum(ledger.dcash),\n"
         "b = avg(ledger.dcash) from orders ledger where orders.ordno = ledger.ordno and orders.ordno <> 12\ngroup by custno\n",
         "1|5|12.52|2.50|12.52|2.50\r\n2|30|2.55|0.09|-2.55|-0.09\r\n"},
        {"GroupDecimalHaving", "-e",
         "select orders.custno, s = sum(ledger.cash) from orders ledger where orders.ordno = ledger.ordno\n"
         "group by custno having sum(ledger.cash) < 12.52 or avg(ledger.dcash) < -0.08\n",
         "2|2.55\r\n"},
        // Conditions on amounts with decimals: 0.10 itself is taken, 12.50 is not other than 12.5.
        {"GroupDecimalConditions", "-e",
         "select grp, n = count(*), s = sum(cash) from ledger\n"
         "where cash >= 0.10 and cash <> 12.5 or dcash < -0.29\ngroup by grp\n",
         "T1|16|1.20\r\nT2|1|0.29\r\nT3|2|2000000.03\r\n"},
        {"DecimalConstantFirst", "-e", "select n = count(*) from ledger where 0.07 = cash\n", "15\r\n"},
        // Groups of a text field that no key reads in order, ascending and descending.
        {"GroupTextNotInReadOrder", "-e",
         "select grp, n = count(*), s = sum(cash) from ledger group by grp\n",
         "T1|17|1.21\r\nT2|17|13.84\r\nT3|3|2000000.05\r\n"},
        {"GroupTextSortedDescending", "-l",
         "select grp, s = sum(dcash), a = avg(dcash) from ledger where ordno <> 12 group by grp\norder by grp desc\n",
         "\"T3\",0.02,0.02\r\n\"T2\",11.74,0.69\r\n\"T1\",-1.79,-0.11\r\n"},
        // Group and sort fields that are named in the condition but not selected: a group ends
        // where their values change, the sort orders by their values; no column of theirs is
        // written.
        {"GroupNotSelected", "-e",
         "select n = count(*) from cust orders where cust.custno = orders.custno\ngroup by cust.custno\n",
         "2\r\n1\r\n1\r\n"},
        {"DistinctGroupNotSelected", "-e",
         "select distinct n = count(*) from cust orders where cust.custno = orders.custno\ngroup by cust.custno\n",
         "2\r\n1\r\n"},
        {"GroupNotSelectedSorted", "-l", "select n = count(*), s = sum(amount) from orders where custno > 0\ngroup by custno\norder by custno desc\n",
         "1,100.00\r\n1,1.00\r\n2,19.75\r\n"},
        {"GroupNotSelectedHaving", "-e", "select s = sum(amount) from orders where custno > 0\ngroup by custno having count(*) < 2\n",
         "1.00\r\n100.00\r\n"},
        {"TextGroupNotSelected", "-e", "select n = count(*), s = sum(cash) from ledger where grp <> \"T9\"\ngroup by grp\n",
         "17|1.21\r\n17|13.84\r\n3|2000000.05\r\n"},
        {"DistinctTextGroupNotSelected", "-e", "select distinct n = count(*) from ledger where grp <> \"T9\"\ngroup by grp\n", "17\r\n3\r\n"},
        {"SecondGroupNotSelected", "-e", "select ordno, n = count(*) from ledger where grp <> \"T9\"\ngroup by ordno, grp\n",
         "10|1\r\n10|2\r\n11|1\r\n11|1\r\n12|2\r\n13|15\r\n13|15\r\n"},
        {"DistinctSecondGroupNotSelected", "-e", "select distinct ordno, n = count(*) from ledger where grp <> \"T9\"\ngroup by ordno, grp\n",
         "10|1\r\n10|2\r\n11|1\r\n12|2\r\n13|15\r\n"},
        {"SortNotSelected", "-e", "select cname from cust where custno > 0 order by custno desc\n",
         "Dane\r\nCarter\r\nBaker \"B\"\r\nAble\r\n"},
        {"SortsNotSelected", "-e", "select cname from cust where custno > 0 and region <> \"ZZ\"\norder by region, custno\n",
         "Able\r\nCarter\r\nBaker \"B\"\r\nDane\r\n"},
    };
    return cases;
}
