// The definitions whose plans the runner's tests compare with golden texts; the definition-file
// cross-check reads the same files with the query maintenance tool's parsers.
#pragma once

#include <vector>

struct plan_case {
    const char* name;
    const char* query;
};

inline const std::vector<plan_case>& plan_queries() {
    static const std::vector<plan_case> cases = {
        // custno is in both objects: joined automatically; the ORDER BY takes orders first.
        plan_case{"auto_join", "select cname ordno amount\nfrom cust orders\nwhere custno = 5\norder by ordno\n"},
        // orders is placed second, read by its key on custno joined to the customer.
        plan_case{"join_key", "select cust.cname orders.ordno from cust orders where cust.custno = orders.custno\n"},
        // ON INDEX keeps the FROM order.
        plan_case{"from_order",
                  "select cust.cname orders.ordno from orders on index 2 cust where cust.custno = orders.custno\n"},
        plan_case{"from_order_fields",
                  "select cust.cname orders.ordno from cust orders on index custno where cust.custno = orders.custno\n"},
        // Equality on the unique key (10500) and a lower bound (200).
        plan_case{"unique_equal", "select code from note where code = 5\n"},
        plan_case{"unique_greater", "select code from note where code > 5\n"},
        // OR with a condition on another field: no range.
        plan_case{"or_other_field", "select cname from cust where custno > 5 or region = \"AB\"\n"},
        // OR of two ranges of the field: their union is a range.
        plan_case{"or_same_field", "select cname from cust where custno > 5 and custno < 9 or custno = 20\n"},
        // ORDER BY the leading part of the first object's key: no sort.
        plan_case{"order_by_key", "select custno cname from cust order by custno\n"},
        // An OPTIONAL object after every plain one.
        plan_case{"optional_last", "select cust.cname note.code from optional note cust\n"},
        plan_case{"like_between",
                  "select cname ordno seq partno from item cust orders\n"
                  "where cust.region like \"A%\" and seq between 1 and 3\n"},
        plan_case{"exists_subquery",
                  "select cname from cust\nwhere exists (select ordno from orders where orders.custno = cust.custno)\n"},
        plan_case{"group_having",
                  "select region, tot = sum(amount) from cust orders where cust.custno = orders.custno\n"
                  "group by region having sum(amount) > 10\n"
                  "format is lst\n"}
    };
    return cases;
}
