// Tables of cases for a function of one input: each case's input must give the case's result.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>

template <class In, class Out>
struct result_case {
    In in;
    Out want;
};

// A case's want when the text result need only hold it somewhere: {input, containing("part")}.
struct containing {
    containing(const char* p) : part(p) {}
    std::string part;
};
inline bool operator==(const std::string& got, const containing& want) {
    return got.find(want.part) != std::string::npos;
}
inline std::ostream& operator<<(std::ostream& os, const containing& want) {
    return os << "a text containing \"" << want.part << '"';
}

// For each case, f(in) equals want (a C string result is compared as text); a failure names the
// input.
template <class In, class Out, class F>
void expect_results(F f, std::initializer_list<result_case<In, Out>> cases) {
    for (const result_case<In, Out>& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        auto got = f(c.in);
        if constexpr (std::is_convertible_v<decltype(got), const char*> && std::is_same_v<Out, const char*>)
            EXPECT_STREQ(got, c.want);
        else
            EXPECT_EQ(got, c.want);
    }
}
