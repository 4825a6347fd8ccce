// Running the decoded form (see dec_form.h): the node and condition functions, the whole-number
// programs, the choosers that pick them for a decoded table (dec_choose), the calls run here, and
// dec_run. Decoding is in dec_build.cpp; the types both share are in dec_types.h.
#include "engine/dec_types.h"

using namespace dec;

namespace {

inline bases here() {
    unsigned char* data = current_level->data;
    return {{data, cur_frame && cur_frame->locals ? cur_frame->locals : data}};
}

// A stored field's element curr_sub copied into the records that hold it.
[[gnu::noinline]] void join_slot(const slot& t) { join_planned(t.joins, t.storage, t.element, curr_sub); }
[[gnu::noinline]] void join_stored(const iop* c) { join_planned(c->storage3, c->storage, c->element, 0); }

template <int N>
inline void write_be(unsigned char* p, uint64_t u) {
    if constexpr (N == 2) {
        uint16_t v = __builtin_bswap16(uint16_t(u));
        std::memcpy(p, &v, 2);
    } else if constexpr (N == 4) {
        uint32_t v = __builtin_bswap32(uint32_t(u));
        std::memcpy(p, &v, 4);
    } else if constexpr (N == 6) {
        write_be<4>(p, u >> 16);
        write_be<2>(p + 4, u);
    } else {
        uint64_t v = __builtin_bswap64(u);
        std::memcpy(p, &v, 8);
    }
}

// The whole number a binary field of a known form holds (as load_form reads it, not converted).
// Six bytes are read as eight, the two after them shifted out: the data area and every frame's
// local storage have eight bytes more than their fields take.
template <int F>
inline int64_t load_int(const unsigned char* p) {
    if constexpr (F == F_B2S) return int16_t(uint16_t(read_be<2>(p)));
    else if constexpr (F == F_B2U) return uint16_t(read_be<2>(p));
    else if constexpr (F == F_B4S) return int32_t(uint32_t(read_be<4>(p)));
    else if constexpr (F == F_B4U) return uint32_t(read_be<4>(p));
    else if constexpr (F == F_B6S) return int64_t(read_be<8>(p)) >> 16;
    else if constexpr (F == F_B6U) return int64_t(read_be<8>(p) >> 16);
    else return int64_t(read_be<8>(p));
}

// A binary field with decimals, as the general conversions read it (its whole number over ten
// to the power of its decimals) and store it (the magnitude scaled and rounded).
inline double load_scaled(const slot& s, const unsigned char* p) {
    bool sgn = fld_is_signed(s.size);
    switch (s.scaled_bytes) {
        case 2: return double(sgn ? load_int<F_B2S>(p) : load_int<F_B2U>(p)) / s.scale;
        case 4: return double(sgn ? load_int<F_B4S>(p) : load_int<F_B4U>(p)) / s.scale;
        case 6: return double(sgn ? load_int<F_B6S>(p) : load_int<F_B6U>(p)) / s.scale;
        default: return double(load_int<F_B8>(p)) / s.scale;
    }
}
inline void store_scaled(const slot& s, unsigned char* p, double v) {
    bool negative = v < 0 && fld_is_signed(s.size);
    double m = round_magnitude(std::fabs(v) * s.scale);
    uint64_t u = (m >= 1 && m < 18446744073709551616.0) ? uint64_t(m) : 0;
    if (negative) u = ~u + 1;
    if (s.scaled_bytes == 2) return write_be<2>(p, u);
    if (s.scaled_bytes == 4) return write_be<4>(p, u);
    return s.scaled_bytes == 6 ? write_be<6>(p, u) : write_be<8>(p, u);
}

// A leaf (a plain field or a constant) is read in place; other operands are evaluated.
// A plain field leaves curr_sub alone here: the chain's last plain field sets it once, at the
// end (run_chain), and nothing reads it in between.
inline double eval(const xnode* X, uint32_t i, const bases& b) { return X[i].fn(X, X[i], b); }

template <int F>
inline double load_form(const slot& s, const unsigned char* p) {
    if constexpr (F != F_GENERAL) return double(load_int<F>(p));
    if (s.scaled_bytes) return load_scaled(s, p);
    double v;
    fld_to_double(p, s.size, &v);
    return v;
}

// A constant table of N entries, entry I being make.template operator()<I>() (tables of tables
// when make gives tables): the node functions chosen by operator, forms and kinds.
template <int N, typename Make>
constexpr auto by_index(Make make) {
    return [&]<int... I>(std::integer_sequence<int, I...>) { return std::array{make.template operator()<I>()...}; }(
        std::make_integer_sequence<int, N>());
}
using load_fn = double (*)(const slot&, const unsigned char*);
constexpr auto load_fns = by_index<F_B8 + 1>([]<int F>() -> load_fn { return &load_form<F>; });
inline double load(const slot& s, const unsigned char* p) { return load_fns[s.form](s, p); }

// The whole number a binary field of up to six bytes (load_any: of any form) holds, its form
// known only at run time.
[[gnu::always_inline]] inline int64_t load_small(uint8_t form, const unsigned char* p) {
    switch (form) {
        case F_B2S: return load_int<F_B2S>(p);
        case F_B2U: return load_int<F_B2U>(p);
        case F_B4S: return load_int<F_B4S>(p);
        case F_B4U: return load_int<F_B4U>(p);
        case F_B6S: return load_int<F_B6S>(p);
        default: return load_int<F_B6U>(p);
    }
}
[[gnu::always_inline]] inline int64_t load_any(uint8_t form, const unsigned char* p) {
    return form == F_B8 ? load_int<F_B8>(p) : load_small(form, p);
}
// The element of a subscript within the field's occurrences; sets curr_sub.
[[gnu::always_inline]] inline unsigned char* element_in(const slot& s, int64_t value, const bases& b) {
    curr_sub = int32_t(value - 1);
    return b.at(s) + s.storage + size_t(s.element) * curr_sub;
}
// The element of a subscript's value, as field_addr_sub chooses it; sets curr_sub.
[[gnu::always_inline]] inline unsigned char* element_of(const slot& s, int32_t value, const bases& b) {
    if (value - 1 < 0 || value - 1 >= s.occurs) [[unlikely]] {
        if (!subscript_quiet) subscript_error(s.fld, value);
        value = 1;
    }
    return element_in(s, value, b);
}
// The element a subscript of any shape chooses (a whole subscript is its own rounding).
[[gnu::noinline]] unsigned char* element_by_node(const slot& s, const xnode* X, uint32_t i, const bases& b) {
    int64_t w;
    if (X[i].ifn && X[i].ifn(X, X[i], b, &w) && w >= -2147483647 && w <= 2147483647) return element_of(s, int32_t(w), b);
    double x = eval(X, i, b);
    return element_of(s, x >= -2147483647.0 && x <= 2147483647.0 && double(int32_t(x)) == x ? int32_t(x) : round_long(x), b);
}
// The element a subscript chooses; sets curr_sub. A plain field plus a constant is read in line (one comparison).
[[gnu::always_inline]] inline unsigned char* element_at(const slot& s, const xnode* X, uint32_t i, const bases& b) {
    int64_t w = X[i].plus_form ? load_small(X[i].plus_form, b.at(X[i].s) + X[i].s.storage) + X[i].plus_k : 0;
    if (X[i].plus_form && uint64_t(w - 1) < s.occurs) [[likely]] return element_in(s, w, b);
    return w >= -2147483647 && w <= 2147483647 && X[i].plus_form ? element_of(s, int32_t(w), b) : element_by_node(s, X, i, b);
}
// The same, the subscript's plus_form known when the node's evaluation is chosen (SF, 0: of another shape).
template <int SF>
[[gnu::always_inline]] inline unsigned char* element_by(const slot& s, const xnode* X, uint32_t i, const bases& b) {
    int64_t w = SF ? load_int<SF>(b.at(X[i].s) + X[i].s.storage) + X[i].plus_k : 0;
    return SF && uint64_t(w - 1) < s.occurs ? element_in(s, w, b) : element_by_node(s, X, i, b);
}

// A zoned field of whole numbers of up to 15 digits: its value is whole and below 2^53 in
// magnitude, read as fld_to_double reads it.
inline bool zoned_whole_field(const slot& s) {
    return (s.size & (FLD_NUMBER | FLD_DECIMALS)) == FLD_ZONED && s.element >= 1 && s.element <= 15;
}
// The whole number such a field of n digits holds: a leading '-' counts as no digit, each other
// byte as its low four bits; signed, negative with the leading '-' or a last byte from 0x40 on.
[[gnu::always_inline]] inline int64_t zoned_whole(const unsigned char* p, int n, bool sgn) {
    bool minus = p[0] == '-';
    int64_t v;
    if (n == 1) {
        v = minus ? 0 : p[0] & 0x0F;
    } else {
        v = 0;
        for (int i = minus ? 1 : 0; i < n; ++i) v = v * 10 + (p[i] & 0x0F);
    }
    return sgn && (minus || p[n - 1] >= 0x40) ? -v : v;
}

// Operand kinds a node is specialised for: another node, a constant, a plain field of a form.
constexpr int OK_NODE = 0, OK_CONST = 1, OK_FIELD = 2, OK_COUNT = OK_FIELD + F_B8 + 1;

template <int K>
inline double fetch(const xnode* X, uint32_t i, const bases& b) {
    const xnode& c = X[i];
    if constexpr (K == OK_NODE) return c.fn(X, c, b);
    else if constexpr (K == OK_CONST) return c.k;
    else return load_form<K - OK_FIELD>(c.s, b.at(c.s) + c.s.storage);
}

constexpr int B_ADD = 0, B_SUB = 1, B_MUL = 2, B_DIV = 3, B_MOD = 4, B_CMP = 5, B_COUNT = 6;

// An operand kind whose values are whole and below 2^48 in magnitude: binary fields of up to six
// bytes. On such values the rules on doubles and on 64-bit integers give the same results.
constexpr bool small_whole(int K) { return K >= OK_FIELD + F_B2S && K <= OK_FIELD + F_B6U; }

// Whole values below this in magnitude are exact in a double, and so is every sum, difference
// and product of them that stays below it: there the rules on doubles and on integers agree.
constexpr int64_t EXACT = int64_t(1) << 53;
inline bool exact(int64_t v) { return v > -EXACT && v < EXACT; }
// Whether l and r stand in one of a comparison's relations (its flags): 1 or 0.
template <typename T>
[[gnu::always_inline]] inline int compared(uint16_t flags, T l, T r) {
    return (flags & (l < r ? CMP_LESS : l > r ? CMP_GREATER : CMP_EQUAL)) != 0;
}
// A form whose values are never negative (eight bytes may be either).
constexpr bool unsigned_form(int F) { return F == F_B2U || F == F_B4U || F == F_B6U; }

// An operand kind that may have a whole-number evaluation.
constexpr bool int_kind(int K) { return K == OK_NODE || K == OK_CONST || (K >= OK_FIELD + F_B2S && K <= OK_FIELD + F_B8); }

template <int K>
inline bool fetch_i(const xnode* X, uint32_t i, const bases& b, int64_t* out) {
    const xnode& c = X[i];
    if constexpr (K == OK_NODE) {
        return c.ifn(X, c, b, out);
    } else if constexpr (K == OK_CONST) {
        *out = c.ki;
        return true;
    } else if constexpr (small_whole(K)) {
        *out = load_int<K - OK_FIELD>(b.at(c.s) + c.s.storage);
        return true;
    } else {
        *out = load_int<F_B8>(b.at(c.s) + c.s.storage);
        return exact(*out);
    }
}

template <int OP, int L, int R>
bool int_binary_node(const xnode* X, const xnode& n, const bases& b, int64_t* out) {
    int64_t l, r;
    if (!fetch_i<L>(X, n.a, b, &l) || !fetch_i<R>(X, n.b, b, &r)) return false;
    if constexpr (OP == B_ADD) *out = l + r;
    else if constexpr (OP == B_SUB) *out = l - r;
    else if constexpr (OP == B_MUL) {
        if (__builtin_mul_overflow(l, r, out)) return false;
    } else if constexpr (OP == B_DIV) {
        // A whole quotient is exact on doubles too; by zero, or a quotient with a fraction, the
        // tree is evaluated on doubles (which reports the division by zero).
        if (r == 0 || (R == OK_CONST ? remainder_by(n.kd, l) : l % r) != 0) return false;
        *out = l / r;
    } else if constexpr (R == OK_CONST) {
        // num_remainder on whole operands: by zero the dividend; a zero's sign does not show in
        // a whole number.
        *out = r == 0 ? l : remainder_by(n.kd, l);
    } else *out = r == 0 ? l : l % r;
    return exact(*out);
}
template <int F>
bool int_field_node(const xnode*, const xnode& n, const bases& b, int64_t* out) {
    *out = load_int<F>(b.at(n.s) + n.s.storage);
    return small_whole(OK_FIELD + F) || exact(*out);
}
template <int F, int SF>
bool int_element_node(const xnode* X, const xnode& n, const bases& b, int64_t* out) {
    *out = load_int<F>(element_by<SF>(n.s, X, n.a, b));
    return small_whole(OK_FIELD + F) || exact(*out);
}
bool int_const_node(const xnode*, const xnode& n, const bases&, int64_t* out) { return *out = n.ki, true; }
bool int_neg_node(const xnode* X, const xnode& n, const bases& b, int64_t* out) {
    return X[n.a].ifn(X, X[n.a], b, out) ? (*out = -*out, true) : false;
}

template <int OP, int L, int R>
double binary_node(const xnode* X, const xnode& n, const bases& b) {
    if constexpr ((OP == B_CMP || OP == B_MOD) && int_kind(L) && int_kind(R)) {
        int64_t l, r;
        if (n.int_children && fetch_i<L>(X, n.a, b, &l) && fetch_i<R>(X, n.b, b, &r)) {
            if constexpr (OP == B_CMP) {
                return compared(n.flags, l, r);
            } else {
                // num_remainder on whole operands: by zero the dividend, a zero keeps its sign.
                if (r == 0) return double(l);
                int64_t rest = R == OK_CONST ? remainder_by(n.kd, l) : l % r;
                return rest ? double(rest) : std::copysign(0.0, double(l));
            }
        }
    }
    double l = fetch<L>(X, n.a, b);
    double r = fetch<R>(X, n.b, b);
    if constexpr (OP == B_ADD) return num_add(l, r);
    else if constexpr (OP == B_SUB) return num_sub(l, r);
    else if constexpr (OP == B_MUL) return num_mul(l, r);
    else if constexpr (OP == B_DIV) {
        bool by_zero;
        return num_div(l, r, &by_zero);
    } else if constexpr (OP == B_MOD) return num_remainder(l, r);
    else return compared(n.flags, num_compare(l, r), 0);
}

template <int F>
double field_node(const xnode*, const xnode& n, const bases& b) {
    return load_form<F>(n.s, b.at(n.s) + n.s.storage);
}
template <int F, int SF>
double element_node(const xnode* X, const xnode& n, const bases& b) {
    return load_form<F>(n.s, element_by<SF>(n.s, X, n.a, b));
}
double const_node(const xnode*, const xnode& n, const bases&) { return n.k; }
// A leaf `field cmp k` or `field % d cmp k` (form set): 1 or 0, or -1 when the value is not whole.
[[gnu::always_inline]] inline int field_leaf(const lleaf* l, const bases& b) {
    int64_t v = load_any(l->form, b.area[l->local] + l->storage);
    if (!exact(v)) return -1;
    if (l->d) v %= l->d;
    curr_sub = 0;
    return compared(l->flags, v, l->k);
}
// A joined condition walked from its leaf l: the last comparison's value and fields' curr_sub. By
// the trees (ON_DOUBLES), or on whole numbers: -1 when a value is not whole (the tree then runs);
// ON_FIELDS walks leaves `field cmp k` calling nothing (saving no registers), then logic_from.
int logic_from(const xnode* X, const xnode& n, const bases& b, const lleaf* l);
enum { ON_WHOLES, ON_FIELDS, ON_DOUBLES };
template <int ON>
[[gnu::always_inline]] inline int walk_leaves(const xnode* X, const xnode& n, const bases& b, const lleaf* l) {
    for (;;) {
        int t;
        if (ON == ON_FIELDS && !l->form) return logic_from(X, n, b, l);
        if (ON != ON_DOUBLES && l->form) {
            if ((t = field_leaf(l, b)) < 0) return -1;
        } else {
            const xnode& c = X[l->node];
            if (ON == ON_DOUBLES) t = c.fn(X, c, b) != 0.0;
            else if ((t = l->cond(X, c, b)) < 0) return -1;
            if (c.last_plain) curr_sub = 0;
        }
        uint16_t to = t ? l->on_true : l->on_false;
        if (to == LEAF_END) return t;
        l = n.leaves + to;
    }
}
[[gnu::noinline]] int logic_from(const xnode* X, const xnode& n, const bases& b, const lleaf* l) { return walk_leaves<ON_WHOLES>(X, n, b, l); }
int logic_on_wholes(const xnode* X, const xnode& n, const bases& b) { return walk_leaves<ON_WHOLES>(X, n, b, n.leaves); }
int logic_in_line(const xnode* X, const xnode& n, const bases& b) { return walk_leaves<ON_FIELDS>(X, n, b, n.leaves); }
double logic_node(const xnode* X, const xnode& n, const bases& b) { return walk_leaves<ON_DOUBLES>(X, n, b, n.leaves); }
double neg_node(const xnode* X, const xnode& n, const bases& b) { return num_neg(eval(X, n.a, b)); }
// A built-in function: its arguments pushed on the expression stack as the walk pushes them, its
// routine called there, its result taken off again.
double builtin_node(const xnode* X, const xnode& n, const bases& b) {
    int top = expr_stack.top;
    for (int i = 0; i < n.flags; ++i) {
        double v = eval(X, i ? n.b : n.a, b);
        if (expr_stack.top >= EXPR_STACK_SIZE - 1) ops_stack_overflow();
        int at = ++expr_stack.top;
        expr_stack.value[at].number = v;
        expr_stack.size[at] = FLD_STACK_NUMBER;
        expr_stack.type[at] = i ? n.s.element : n.s.type;
    }
    n.routine(int(n.ki), n.flags);
    if (expr_stack.top != top + 1 || !fld_is_number(expr_stack.size[top + 1])) ops_table_error();
    expr_stack.top = top;
    return expr_stack.value[top + 1].number;
}

constexpr auto binary_fns = by_index<B_COUNT>([]<int OP>() {
    return by_index<OK_COUNT>([]<int L>() { return by_index<OK_COUNT>([]<int R>() -> eval_fn { return &binary_node<OP, L, R>; }); });
});

int operand_kind(const xnode& c) { return c.op == X_LOAD ? OK_FIELD + c.s.form : c.op == X_CONST ? OK_CONST : OK_NODE; }

// By operator (add, subtract, multiply, divide, remainder) and operand kinds.
constexpr auto int_binary_fns = by_index<B_CMP>([]<int OP>() {
    return by_index<OK_COUNT>([]<int L>() {
        return by_index<OK_COUNT>([]<int R>() -> ieval_fn {
            if constexpr (int_kind(L) && int_kind(R)) return &int_binary_node<OP, L, R>;
            else return nullptr;
        });
    });
});
// By form: the nodes of a plain field and of an element, on doubles and (binary forms) on whole numbers.
#define BY_FORM(first, fn) {first, &fn<1>, &fn<2>, &fn<3>, &fn<4>, &fn<5>, &fn<6>, &fn<7>}
constexpr eval_fn plain_fns[] = BY_FORM(&field_node<0>, field_node);
constexpr ieval_fn int_plain_fns[] = BY_FORM(nullptr, int_field_node);
#undef BY_FORM
// An element's nodes by its form, then its subscript's plus_form (on doubles, on whole numbers).
constexpr auto subscripted_fns = by_index<F_B8 + 1>([]<int F>() {
    return std::pair{by_index<F_B6U + 1>([]<int SF>() -> eval_fn { return &element_node<F, SF>; }),
                     by_index<F_B6U + 1>([]<int SF>() -> ieval_fn { return F ? &int_element_node<F, SF> : nullptr; })};
});

// Whether an operand has a whole-number evaluation.
bool has_int(const xnode& c) {
    return c.op == X_LOAD ? c.s.form != F_GENERAL : c.op == X_CONST ? c.k_int != 0 : c.ifn != nullptr;
}

// Row times width plus column (and a constant) of three fields of form N, as load, mulf, addf
// and addk make it: values of two-byte fields cannot leave the exact range there, wider ones are
// checked (false when one does).
template <int N>
[[gnu::always_inline]] inline bool row_col_value(const iop* c, const bases& b, int64_t& v) {
    v = load_int<N>(b.area[c->local] + c->storage);
    int64_t w = load_int<N>(b.area[c->local2] + c->storage2);
    int64_t h = load_int<N>(b.area[c->local3] + c->storage3);
    if constexpr (N <= F_B2U) {
        v = v * w + h + c->k;
        return true;
    } else {
        if (__builtin_mul_overflow(v, w, &v) || !exact(v)) return false;
        v += h;
        if (!exact(v)) return false;
        v += c->k;
        return exact(v);
    }
}

// The steps of run_code made for each form (N), each a label of it.
#define FIELD(N, v, at)                                     \
    int64_t v = load_int<N>(at);                            \
    if (!small_whole(OK_FIELD + N) && !exact(v)) return false;
// A money sum's terms are below SCALED_TERMS times the bound: no check after the sum.
#define BOUNDED(P, N, OP)                                                                     \
    P##N: {                                                                                   \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        if (v <= -c->k || v >= c->k) return false;                                            \
        t OP v;                                                                               \
        STEP();                                                                               \
    }
#define FORM(N)                                                                               \
    load##N: {                                                                                \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        *++below = t, t = v;                                                                  \
        STEP();                                                                               \
    }                                                                                         \
    loadb##N: {                                                                               \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        if (v <= -c->k || v >= c->k) return false;                                            \
        *++below = t, t = v;                                                                  \
        STEP();                                                                               \
    }                                                                                         \
    elem##N: {                                                                                \
        if (uint64_t(t - 1) >= c->occurs) return false;                                       \
        curr_sub = int32_t(t - 1);                                                            \
        FIELD(N, v, b.area[c->local] + c->storage + size_t(c->element) * size_t(t - 1))       \
        t = v;                                                                                \
        STEP();                                                                               \
    }                                                                                         \
    addf##N: {                                                                                \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        t += v;                                                                               \
        if (!exact(t)) return false;                                                          \
        STEP();                                                                               \
    }                                                                                         \
    subf##N: {                                                                                \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        t -= v;                                                                               \
        if (!exact(t)) return false;                                                          \
        STEP();                                                                               \
    }                                                                                         \
    mulf##N: {                                                                                \
        FIELD(N, v, b.area[c->local] + c->storage)                                            \
        if (__builtin_mul_overflow(t, v, &t) || !exact(t)) return false;                      \
        STEP();                                                                               \
    }                                                                                         \
    BOUNDED(addfb, N, +=) BOUNDED(subfb, N, -=)
#define STORE(N)                                                                              \
    store##N: {                                                                               \
        uint64_t u = t < 0 ? 0 - uint64_t(t) : uint64_t(t);                                   \
        if (t < 0 && (N == F_B2S || N == F_B4S || N == F_B6S || (N == F_B8 && c->k))) u = ~u + 1; \
        write_be<N <= F_B2U ? 2 : N <= F_B4U ? 4 : N <= F_B6U ? 6 : 8>(b.area[c->local] + c->storage, u); \
        curr_sub = 0;                                                                         \
        if (c->local2) join_stored(c);                                                        \
        return true;                                                                          \
    }
// The constant of an I_DIVK step as a divisor (I_MODK's k is its magnitude already).
inline const_divisor step_divisor(const iop* c) { return {c->div_magic, c->k < 0 ? 0 - uint64_t(c->k) : uint64_t(c->k), c->div_shift}; }
// The flat whole-number program of a node (see iop): false when a value on the way reaches 2^53
// in magnitude or a subscript leaves its field (the tree is then evaluated on doubles, which
// reports the subscript). Only curr_sub is touched before that, and evaluating again sets it.
bool run_code(const iop* c, const bases& b, int64_t* out) {
#define FORMS(P) &&fail, &&P##1, &&P##2, &&P##3, &&P##4, &&P##5, &&P##6, &&P##7
    static void* const labels[I_COUNT] = {
        &&end, &&cnst, &&add, &&sub, &&mul, &&mod, &&neg, &&addk, &&subk, &&mulk, &&modk,
        FORMS(load), FORMS(elem), FORMS(addf), FORMS(subf), FORMS(mulf), &&elemz, FORMS(rowcol), &&elemz1,
        FORMS(rowcol_z), &&bound, FORMS(loadb), FORMS(store), FORMS(addfb), FORMS(subfb), &&mulkb, &&div, &&divk, &&modku};
#undef FORMS
    // The value on top is kept in t, the ones below it in stack.
    int64_t stack[MAX_DEPTH + 1];
    int64_t* below = stack;
    int64_t t = 0;
#define STEP() goto* labels[(++c)->code]
    goto* labels[c->code];
end:
    *out = t;
    return true;
fail:
    return false;
cnst:
    *++below = t;
    t = c->k;
    STEP();
add:
    t = *below-- + t;
    if (!exact(t)) return false;
    STEP();
sub:
    t = *below-- - t;
    if (!exact(t)) return false;
    STEP();
mul:
    if (__builtin_mul_overflow(*below--, t, &t) || !exact(t)) return false;
    STEP();
mod: {
    // num_remainder on whole operands: by zero the dividend.
    int64_t l = *below--;
    t = t ? l % t : l;
    STEP();
}
neg:
    t = -t;
    STEP();
addk:
    t += c->k;
    if (!exact(t)) return false;
    STEP();
subk:
    t -= c->k;
    if (!exact(t)) return false;
    STEP();
mulk:
    if (__builtin_mul_overflow(t, c->k, &t) || !exact(t)) return false;
    STEP();
bound:
    if (t <= -c->k || t >= c->k) return false;
    STEP();
mulkb:
    if (__builtin_mul_overflow(t, c->k, &t) || t <= -SCALED_BOUND || t >= SCALED_BOUND) return false;
    t += int64_t(c->div_magic);
    STEP();
modk:
    // By a constant: its reciprocal, made at load.
    if (c->k) t = remainder_by({c->div_magic, uint64_t(c->k), c->div_shift}, t);
    STEP();
div: {
    // As int_binary_node: by zero, or with a fraction, the tree is evaluated on doubles.
    int64_t l = *below--;
    if (t == 0 || l % t != 0) return false;
    t = l / t;
    STEP();
}
modku:
    t = remainder_by<true>({c->div_magic, uint64_t(c->k), c->div_shift}, t);
    STEP();
divk:
    if (remainder_by(step_divisor(c), t) != 0) return false;
    t /= c->k;
    STEP();
    FORM(1) FORM(2) FORM(3) FORM(4) FORM(5) FORM(6) FORM(7)
    STORE(1) STORE(2) STORE(3) STORE(4) STORE(5) STORE(6) STORE(7)
    // Row times width plus column (and a constant) in one step.
#define ROWCOL(N)                                                                             \
    rowcol##N: {                                                                              \
        int64_t v;                                                                            \
        if (!row_col_value<N>(c, b, v)) return false;                                          \
        *++below = t, t = v;                                                                  \
        STEP();                                                                               \
    }
    ROWCOL(1) ROWCOL(2) ROWCOL(3) ROWCOL(4) ROWCOL(5) ROWCOL(6)
#undef ROWCOL
rowcol7:
    return false;
    // The same subscript choosing an element of an unsigned one-digit zoned field, as elemz1.
#define ROWCOL_Z(N)                                                                           \
    rowcol_z##N: {                                                                            \
        int64_t v;                                                                            \
        if (!row_col_value<N>(c, b, v)) return false;                                          \
        if (v < 1 || v > c->occurs) return false;                                             \
        curr_sub = int32_t(v - 1);                                                            \
        unsigned char z = b.area[c->local4][c->storage4 + size_t(v - 1)];                     \
        *++below = t, t = z == '-' ? 0 : z & 0x0F;                                            \
        STEP();                                                                               \
    }
    ROWCOL_Z(1) ROWCOL_Z(2) ROWCOL_Z(3) ROWCOL_Z(4) ROWCOL_Z(5) ROWCOL_Z(6)
#undef ROWCOL_Z
rowcol_z7:
    return false;
elemz1: {
    if (t < 1 || t > c->occurs) return false;
    curr_sub = int32_t(t - 1);
    unsigned char z = b.area[c->local][c->storage + size_t(t - 1)];
    t = z == '-' ? 0 : z & 0x0F;
    STEP();
}
elemz:
    if (t < 1 || t > c->occurs) return false;
    curr_sub = int32_t(t - 1);
    t = zoned_whole(b.area[c->local] + c->storage + size_t(c->element) * size_t(t - 1), c->element, c->k != 0);
    STEP();
#undef STEP
}
#undef STORE
#undef FORM
#undef BOUNDED
#undef FIELD
bool code_node(const xnode*, const xnode& n, const bases& b, int64_t* out) { return run_code(n.code, b, out); }

// Whether the tree at i is f * g + h or f * g + h + k, f, g and h plain binary fields of one form
// of up to six bytes (a subscript of row times width plus column): its I_ROWCOL.
bool row_col(const std::vector<xnode>& X, uint32_t i, iop* c) {
    const xnode* n = &X[i];
    c->k = 0;
    if (n->op == X_ADD && n->right_const) {
        if (!n->k_int) return false;
        c->k = n->ki;
        n = &X[n->a];
    }
    if (n->op != X_ADD || n->right_const || X[n->a].op != X_MUL || X[n->a].right_const) return false;
    const xnode& f = X[X[n->a].a];
    const xnode& g = X[X[n->a].b];
    const xnode& h = X[n->b];
    if (f.op != X_LOAD || g.op != X_LOAD || h.op != X_LOAD || !small_whole(OK_FIELD + f.s.form) ||
        g.s.form != f.s.form || h.s.form != f.s.form)
        return false;
    c->code = uint8_t(I_ROWCOL + f.s.form);
    c->local = f.s.local;
    c->storage = f.s.storage;
    c->local2 = g.s.local;
    c->storage2 = g.s.storage;
    c->local3 = h.s.local;
    c->storage3 = h.s.storage;
    return true;
}

// Whether a whole tree's value is never negative: unsigned fields, constants, and their sums,
// products and remainders.
bool never_negative(const std::vector<xnode>& X, uint32_t i) {
    const xnode& n = X[i];
    if (n.op == X_LOAD || n.op == X_LOAD_SUB) return unsigned_form(n.s.form);
    if (n.op == X_CONST) return n.k >= 0;
    return (n.op == X_ADD || n.op == X_MUL || n.op == X_MOD) && never_negative(X, n.a) && never_negative(X, n.b);
}

// Appends the program of the tree at i (values held at once: depth below it); false when the
// tree has no whole-number evaluation of this kind.
bool emit_code(const std::vector<xnode>& X, uint32_t i, std::vector<iop>& out, int depth) {
    const xnode& n = X[i];
    iop c;
    if (depth < MAX_DEPTH && row_col(X, i, &c)) {
        out.push_back(c);
        return true;
    }
    switch (n.op) {
        case X_CONST:
            if (!n.k_int || depth >= MAX_DEPTH) return false;
            c.code = I_CONST;
            c.k = n.ki;
            break;
        case X_LOAD_SUB: case X_LOAD: {
            // An element of a whole zoned field is read by I_ELEMZ (I_ELEMZ1: one unsigned digit).
            bool zoned = n.op == X_LOAD_SUB && n.s.form == F_GENERAL && zoned_whole_field(n.s);
            bool digit = n.s.element == 1 && !fld_is_signed(n.s.size);
            if (zoned && digit && depth < MAX_DEPTH && row_col(X, n.a, &c)) {
                c.code = uint8_t(c.code - I_ROWCOL + I_ROWCOL_Z1);
                c.local4 = n.s.local;
                c.storage4 = n.s.storage;
                c.occurs = n.s.occurs;
                break;
            }
            if (n.s.form == F_GENERAL && !zoned) return false;
            if (n.op == X_LOAD ? depth >= MAX_DEPTH : !emit_code(X, n.a, out, depth)) return false;
            c.code = zoned ? uint8_t(digit ? I_ELEMZ1 : I_ELEMZ) : uint8_t((n.op == X_LOAD ? I_LOAD : I_ELEM) + n.s.form);
            c.k = zoned && fld_is_signed(n.s.size);
            c.local = n.s.local;
            c.storage = n.s.storage;
            c.element = n.s.element;
            c.occurs = n.s.occurs;
            break;
        }
        case X_NEG:
            if (!emit_code(X, n.a, out, depth)) return false;
            c.code = I_NEG;
            break;
        case X_ADD: case X_SUB: case X_MUL: case X_MOD: case X_DIV: {
            bool k = n.right_const && n.k_int;
            if ((n.op == X_DIV && k && !n.ki) || !emit_code(X, n.a, out, depth)) return false;
            int op = n.op == X_ADD ? 0 : n.op == X_SUB ? 1 : n.op == X_MUL ? 2 : 3;
            const xnode& r = X[n.b];
            if (!k && op < 3 && r.op == X_LOAD && r.s.form != F_GENERAL) {
                // A plain field on the right is read by the operation itself.
                c.code = uint8_t((op == 0 ? I_ADDF : op == 1 ? I_SUBF : I_MULF) + r.s.form);
                c.local = r.s.local;
                c.storage = r.s.storage;
                break;
            }
            if (!k && !emit_code(X, n.b, out, depth + 1)) return false;
            c.code = uint8_t(n.op == X_DIV ? int(k ? I_DIVK : I_DIV) : (k ? I_ADDK : I_ADD) + op);
            c.k = n.ki;
            if (c.code == I_MODK && c.k < 0) c.k = -c.k;  // the remainder takes the dividend's sign
            if ((c.code == I_MODK || c.code == I_DIVK) && c.k) {
                c.div_magic = n.kd.magic;
                c.div_shift = n.kd.shift;
            }
            if (c.code == I_MODK && c.k && never_negative(X, n.a)) c.code = I_MODKU;
            break;
        }
        default:
            return false;
    }
    out.push_back(c);
    return true;
}

// Money as scaled integers: a tree of sums and differences of binary fields with decimals, whole
// operands, constants of few places, and products of two of those, is a flat program on whole
// numbers of the target's units (10^-t). Every operand and product stays below 2^40 of them and
// a tree has at most SCALED_TERMS of those, so the exact result is a whole number of units below
// 2^45 and the doubles' evaluation lies within a twentieth of a unit of it: the rounding of their
// store gives the same number. A value beyond the bound falls back to the doubles.
constexpr int64_t ten_units[SCALED_MAX_DEC + 1] = {1, 10, 100, 1000, 10000};

// The form whose whole numbers are a binary field with decimals' units, as load_scaled reads
// them and store_scaled stores them.
int scaled_form(const slot& s) {
    bool sgn = fld_is_signed(s.size);
    int b = s.scaled_bytes;
    return b == 2 ? (sgn ? F_B2S : F_B2U) : b == 4 ? (sgn ? F_B4S : F_B4U) : b == 6 ? (sgn ? F_B6S : F_B6U) : F_B8;
}

// The decimals an operand (a binary field with decimals, a constant, a whole tree) is worked
// in: its own, -1 when it has none of these forms.
int scaled_places(const std::vector<xnode>& X, uint32_t i) {
    const xnode& n = X[i];
    if (n.ifn && whole_pure(X, i)) return 0;
    if (n.op == X_LOAD && n.s.scaled_bytes) return fld_decimals(n.s.size) <= SCALED_MAX_DEC ? fld_decimals(n.s.size) : -1;
    if (n.op != X_CONST) return -1;
    for (int d = 0; d <= SCALED_MAX_DEC; ++d) {
        double units = std::round(n.k * double(ten_units[d]));
        // the constant is the double nearest to its units over ten to the power of its places
        if (std::fabs(units) < double(SCALED_BOUND) && units / double(ten_units[d]) == n.k) return d;
    }
    return -1;
}

void emit_op(std::vector<iop>& out, uint8_t code, int64_t k = 0) {
    out.emplace_back().code = code;
    out.back().k = k;
}
// I_ADD, I_SUB or I_MUL of the operand emitted from `right` on: a constant or a plain field
// there (bounded or not) is the operation's own (I_ADDK, I_ADDF, I_ADDFB and the like).
void emit_binary(std::vector<iop>& out, size_t right, uint8_t code) {
    int op = code - I_ADD;  // add, subtract, multiply
    iop* r = out.size() == right + 1 ? &out[right] : nullptr;
    if (r && r->code == I_CONST && op < 2 && right && out[right - 1].code == I_MULKB) {
        out[right - 1].div_magic += uint64_t(op ? -r->k : r->k);  // a bounded product's constant term
        out.pop_back();
    } else if (r && r->code == I_CONST) r->code = uint8_t(I_ADDK + op);
    else if (uint8_t f = r ? r->code - I_LOAD : 0; f >= F_B2S && f <= F_B8) r->code = uint8_t(I_ADDF + 8 * op + f);
    else if (uint8_t g = r ? r->code - I_LOADB : 0; op < 2 && g >= F_B2S && g <= F_B8) r->code = uint8_t(I_ADDFB + 8 * op + g);
    else emit_op(out, code);
}

// An operand in units of 10^-d (d at least its places), as scaled_places found it.
bool emit_scaled_leaf(const std::vector<xnode>& X, uint32_t i, std::vector<iop>& out, int depth, int d) {
    const xnode& n = X[i];
    int own = scaled_places(X, i);
    if (own < 0 || own > d || depth >= MAX_DEPTH) return false;
    if (n.op == X_CONST) {
        int64_t units = int64_t(std::round(n.k * double(ten_units[own]))) * ten_units[d - own];
        if (units <= -SCALED_BOUND || units >= SCALED_BOUND) return false;
        emit_op(out, I_CONST, units);
        return true;
    }
    if (own == 0 && !emit_code(X, i, out, depth)) return false;
    if (own) {
        emit_op(out, uint8_t(I_LOAD + scaled_form(n.s)));
        out.back().local = n.s.local, out.back().storage = n.s.storage;
    }
    if (d > own) emit_op(out, I_MULK, ten_units[d - own]);
    return true;
}

// A sum of terms (operands and products of two operands) in units of 10^-t, each term bounded;
// *terms counts them.
bool emit_scaled(const std::vector<xnode>& X, uint32_t i, std::vector<iop>& out, int depth, int t, int* terms) {
    const xnode& n = X[i];
    if ((n.op == X_ADD || n.op == X_SUB) && !(n.ifn && whole_pure(X, i))) {
        if (!emit_scaled(X, n.a, out, depth, t, terms)) return false;
        size_t right = out.size();
        if (!emit_scaled(X, n.b, out, depth + 1, t, terms)) return false;
        emit_binary(out, right, n.op == X_ADD ? I_ADD : I_SUB);
        return true;
    }
    if (n.op == X_NEG && !(n.ifn && whole_pure(X, i))) {
        if (!emit_scaled(X, n.a, out, depth, t, terms)) return false;
        emit_op(out, I_NEG);
        return true;
    }
    if (++*terms > SCALED_TERMS) return false;
    if (n.op == X_MUL && !(n.ifn && whole_pure(X, i))) {
        int l = scaled_places(X, n.a), r = scaled_places(X, n.b);
        size_t right = 0;
        if (l < 0 || r < 0 || l + r > t || !emit_scaled_leaf(X, n.a, out, depth, l) ||
            !emit_scaled_leaf(X, n.b, out, depth + 1, (right = out.size(), r)))
            return false;
        emit_binary(out, right, I_MUL);
        if (l + r < t) emit_op(out, I_MULK, ten_units[t - l - r]);
    } else if (!emit_scaled_leaf(X, i, out, depth, t)) {
        return false;
    } else if (n.op == X_CONST || (n.op == X_LOAD && n.s.scaled_bytes <= 4 && fld_decimals(n.s.size) == t)) {
        return true;  // below the bound as it is
    }
    if (uint8_t f = out.back().code - I_LOAD; f >= F_B2S && f <= F_B8) {
        out.back().code = uint8_t(I_LOADB + f);  // the bound of the value just loaded
        out.back().k = SCALED_BOUND;
        return true;
    }
    if (out.back().code == I_MULK) out.back().code = I_MULKB;  // of the product just made
    else emit_op(out, I_BOUND, SCALED_BOUND);
    return true;
}

// Chooses every node's evaluation once the table's nodes are all made.
void choose_fns(std::vector<xnode>& X, std::vector<iop>& code, const std::vector<lleaf>& leaves) {
    for (uint32_t at = 1; at < X.size(); ++at) {
        xnode& n = X[at];
        if ((n.op == X_CONST || n.right_const) && n.k > -4503599627370496.0 && n.k < 4503599627370496.0 &&
            double(int64_t(n.k)) == n.k) {
            n.k_int = 1;
            n.ki = int64_t(n.k);
            if ((n.op == X_MOD || n.op == X_DIV) && n.ki) n.kd = make_divisor(n.ki);
        }
        switch (n.op) {
            case X_LOAD: n.fn = plain_fns[n.s.form]; break;
            case X_LOAD_SUB: n.fn = subscripted_fns[n.s.form].first[X[n.a].plus_form]; break;
            case X_CONST: n.fn = const_node; break;
            case X_NEG: n.fn = neg_node; break;
            case X_LOGIC: n.fn = logic_node; break;
            case X_BUILTIN: n.fn = builtin_node; break;
            default: {
                int op = n.op == X_ADD ? B_ADD : n.op == X_SUB ? B_SUB : n.op == X_MUL ? B_MUL : n.op == X_DIV ? B_DIV
                       : n.op == X_MOD ? B_MOD : B_CMP;
                int l = operand_kind(X[n.a]), r = operand_kind(X[n.b]);
                n.fn = binary_fns[op][l][r];
                n.int_children = has_int(X[n.a]) && has_int(X[n.b]);
                // Whole-number evaluations for an operator on two operands read in place: deeper
                // trees are quicker on doubles, exact there too below 2^53.
                if (n.int_children && op != B_CMP && l != OK_NODE && r != OK_NODE) n.ifn = int_binary_fns[op][l][r];
            }
        }
        switch (n.op) {
            case X_LOAD: n.ifn = int_plain_fns[n.s.form]; break;
            // An element's subscript is evaluated once either way (a whole subscript is its own
            // rounding), and a tree that leaves the whole numbers is evaluated again in the
            // same order: the element chosen and any subscript error are the same.
            case X_LOAD_SUB: n.ifn = subscripted_fns[n.s.form].second[X[n.a].plus_form]; break;
            case X_CONST: if (n.k_int) n.ifn = int_const_node; break;
            case X_NEG: if (has_int(X[n.a]) && operand_kind(X[n.a]) != OK_NODE) n.ifn = int_neg_node; break;
            default: break;
        }
        bool plus = (n.op == X_ADD || n.op == X_SUB) && n.right_const && n.k_int && n.ki > -32768 && n.ki < 32768;
        const xnode& f = plus ? X[n.a] : n;
        if (f.op == X_LOAD && small_whole(OK_FIELD + f.s.form)) {
            n.plus_form = f.s.form;
            n.s.local = f.s.local;
            n.s.storage = f.s.storage;
            n.plus_k = int16_t(plus ? (n.op == X_ADD ? n.ki : -n.ki) : 0);
        }
        // A deeper whole tree gets a flat program.
        if (!n.ifn && (n.op == X_ADD || n.op == X_SUB || n.op == X_MUL || n.op == X_DIV || n.op == X_MOD || n.op == X_NEG)) {
            size_t start = code.size();
            if (emit_code(X, at, code, 0)) {
                code.emplace_back();  // I_END
                n.prog = uint32_t(start);
                n.ifn = code_node;
            } else code.resize(start);
        }
    }
    for (xnode& n : X) {
        if (n.prog) n.code = &code[n.prog];
        if (n.op == X_LOGIC) n.leaves = &leaves[n.a];
    }
}

// The store of a whole number below 2^53 in magnitude: the bytes of the field's form (for F_B8 signed as its size word says).
template <int F>
inline void store_whole(const slot& s, unsigned char* p, int64_t whole) {
    uint64_t u = whole < 0 ? 0 - uint64_t(whole) : uint64_t(whole);
    constexpr bool sgn = F == F_B2S || F == F_B4S || F == F_B6S;
    if (whole < 0 && (F == F_B8 ? fld_is_signed(s.size) : sgn)) u = ~u + 1;
    if constexpr (F == F_B2S || F == F_B2U) write_be<2>(p, u);
    else if constexpr (F == F_B4S || F == F_B4U) write_be<4>(p, u);
    else if constexpr (F == F_B6S || F == F_B6U) write_be<6>(p, u);
    else write_be<8>(p, u);
}

// The store of the expression stack's pop (double_to_fld) into a binary field of a known form.
template <int F>
inline void store_form(const slot& s, unsigned char* p, double v) {
    if (v > -9223372036854775808.0 && v < 9223372036854775808.0) {
        auto whole = int64_t(v);
        if (double(whole) == v) return store_whole<F>(s, p, whole);
    }
    double_to_fld(&v, s.size, p);
}

using store_fn = void (*)(const slot&, unsigned char*, double);
constexpr auto store_fns = by_index<F_B8 + 1>([]<int F>() -> store_fn { return &store_form<(F == F_GENERAL ? F_B8 : F)>; });
// The store of the expression stack's pop (double_to_fld), by form.
inline void store(const slot& s, unsigned char* p, double v) {
    if (s.form != F_GENERAL) return store_fns[s.form](s, p, v);
    if (s.scaled_bytes) return store_scaled(s, p, v);
    double_to_fld(&v, s.size, p);
}

// A whole number the field's form holds (see form_range) stored as it is.
template <int F>
inline void write_plain(unsigned char* p, int64_t v) {
    constexpr int n = F <= F_B2U ? 2 : F <= F_B4U ? 4 : F <= F_B6U ? 6 : 8;
    write_be<n>(p, uint64_t(v));
}
// The whole numbers a binary field of a form holds and reads back as stored (below 2^53 for
// eight bytes).
inline void form_range(const slot& s, int64_t* lo, int64_t* hi) {
    switch (s.form) {
        case F_B2S: *lo = -32768; *hi = 32767; return;
        case F_B2U: *lo = 0; *hi = 65535; return;
        case F_B4S: *lo = -2147483648ll; *hi = 2147483647; return;
        case F_B4U: *lo = 0; *hi = 4294967295ll; return;
        case F_B6S: *lo = -(int64_t(1) << 47); *hi = (int64_t(1) << 47) - 1; return;
        case F_B6U: *lo = 0; *hi = (int64_t(1) << 48) - 1; return;
        default: *lo = fld_is_signed(s.size) ? -(EXACT - 1) : 0; *hi = EXACT - 1; return;
    }
}

template <int F, int OP, int K>
void accum_node(const dop* o, const xnode* X, const bases& b) {
    const slot& t = o->target;
    unsigned char* p = b.at(t) + t.storage;
    if constexpr (F != F_GENERAL && int_kind(K)) {
        // Whole operands and a whole result below 2^53: the sum is exact both ways.
        if (K == OK_NODE ? X[o->operand].ifn != nullptr : K == OK_CONST ? X[o->operand].k_int != 0 : true) {
            int64_t l = load_int<F>(p);
            int64_t r;
            if (exact(l) && fetch_i<K>(X, o->operand, b, &r)) {
                int64_t sum = OP == B_ADD ? l + r : l - r;
                if (exact(sum)) {
                    store_whole<F>(t, p, sum);
                    return;
                }
            }
        }
    }
    double l = load_form<F>(t, p);
    double r = fetch<K>(X, o->operand, b);
    store_form<F>(t, p, OP == B_ADD ? num_add(l, r) : num_sub(l, r));
}

using accum_fn = void (*)(const dop*, const xnode*, const bases&);
constexpr auto accum_fns = by_index<F_B8 + 1>([]<int F>() {
    return by_index<2>([]<int OP>() { return by_index<OK_COUNT>([]<int K>() -> accum_fn { return &accum_node<F, OP, K>; }); });
});

// Two slots of one field read in one form.
bool same_field(const slot& a, const slot& b) {
    return a.storage == b.storage && a.local == b.local && a.size == b.size && a.form == b.form;
}

// f = f + v and f = f - v on a plain binary field get their whole statement chosen.
void choose_accum(dop& o, const std::vector<xnode>& X) {
    if (o.kind != K_ASSIGN || o.sub || o.target.form == F_GENERAL) return;
    const xnode& root = X[o.x];
    if (root.op != X_ADD && root.op != X_SUB) return;
    if (X[root.a].op != X_LOAD || !same_field(X[root.a].s, o.target)) return;
    o.accum = accum_fns[o.target.form][root.op == X_ADD ? 0 : 1][operand_kind(X[root.b])];
    o.operand = root.b;
}

// A comparison on whole numbers; see dop::cond.
template <int L, int R>
int int_condition(const xnode* X, const xnode& n, const bases& b) {
    int64_t l, r;
    if (!fetch_i<L>(X, n.a, b, &l) || !fetch_i<R>(X, n.b, b, &r)) return -1;
    return compared(n.flags, l, r);
}
using cond_t = int (*)(const xnode*, const xnode&, const bases&);
// By the kinds of the two operands.
constexpr auto cond_fns = by_index<OK_COUNT>([]<int L>() {
    return by_index<OK_COUNT>([]<int R>() -> cond_t {
        if constexpr (int_kind(L) && int_kind(R)) return &int_condition<L, R>;
        else return nullptr;
    });
});

// Two elements of one form F whose subscripts are plain fields of one form SF plus constants
// (a[j] > a[j + 1]): both read in line, each subscript within its field in one comparison; a
// subscript out of range leaves both to their nodes, which report it as they read, left first.
template <int F, int SF>
int element_condition(const xnode* X, const xnode& n, const bases& b) {
    const xnode &l = X[n.a], &r = X[n.b], &i = X[l.a], &j = X[r.a];
    int64_t u = load_int<SF>(b.at(i.s) + i.s.storage) + i.plus_k, w = load_int<SF>(b.at(j.s) + j.s.storage) + j.plus_k;
    if (uint64_t(u - 1) >= l.s.occurs || uint64_t(w - 1) >= r.s.occurs) [[unlikely]] return int_condition<OK_NODE, OK_NODE>(X, n, b);
    u = load_int<F>(element_in(l.s, u, b)), w = load_int<F>(element_in(r.s, w, b));
    return small_whole(OK_FIELD + F) || (exact(u) && exact(w)) ? compared(n.flags, u, w) : -1;
}
constexpr auto element_cond_fns = by_index<F_B8 + 1>([]<int F>() {
    return by_index<F_B6U + 1>([]<int SF>() -> cond_t { return F && SF ? &element_condition<(F ? F : F_B8), SF> : nullptr; });
});

// A comparison's evaluation on whole numbers when both operands have one (null otherwise).
cond_t compare_on_wholes(const std::vector<xnode>& X, const xnode& c) {
    if (c.op != X_CMP || !c.int_children) return nullptr;
    const xnode &l = X[c.a], &r = X[c.b];
    bool pair = l.op == X_LOAD_SUB && r.op == X_LOAD_SUB && l.s.form == r.s.form && X[l.a].plus_form == X[r.a].plus_form;
    cond_t e = pair ? element_cond_fns[l.s.form][X[l.a].plus_form] : nullptr;
    return e ? e : cond_fns[operand_kind(l)][operand_kind(r)];
}

// A built-in's result against a constant (IF file_status() = 0): one call, compared here; a
// whole one taken from its value, as its routine would put it on the stack, and compared on whole
// numbers with a whole constant while it is below 2^53 (as the doubles compare it).
template <bool WHOLE> int builtin_condition(const xnode* X, const xnode& n, const bases& b) {
    int64_t w = WHOLE ? n.whole() : 0;
    if (WHOLE && n.k_int && exact(w)) return compared(n.flags, w, n.ki);
    return compared(n.flags, num_compare(WHOLE ? double(w) : builtin_node(X, X[n.a], b), n.k), 0);
}

// The condition of an IF or WHILE gets its whole-number evaluation when every comparison has one.
void choose_cond(dop& o, const std::vector<xnode>& X, std::vector<lleaf>& leaves) {
    if ((o.kind != K_IF && o.kind != K_WHILE) || !o.x) return;
    const xnode& c = X[o.x];
    // A lone comparison's evaluation is called on its own node (X_CMP); joined ones are walked.
    bool lone = c.op == X_LOGIC && c.b == 1;
    o.cond_node = lone ? c.leaves->node : o.x;
    o.cond_plain = X[o.cond_node].last_plain;
    if (c.op != X_LOGIC) return;
    for (uint32_t i = c.a; i < c.a + c.b; ++i) {
        lleaf& l = leaves[i];
        const xnode &n = X[l.node], &f = X[n.a];
        if (f.op == X_BUILTIN && X[n.b].op == X_CONST) l.cond = n.whole ? builtin_condition<true> : builtin_condition<false>;
        else if (!(l.cond = compare_on_wholes(X, n))) return;
        bool mod = f.op == X_MOD && f.ifn && X[f.a].op == X_LOAD && X[f.b].op == X_CONST;
        const slot& s = X[mod ? f.a : n.a].s;
        if ((mod || f.op == X_LOAD) && X[n.b].op == X_CONST)
            l.form = s.form, l.local = s.local, l.storage = s.storage, l.flags = n.flags, l.d = mod ? X[f.b].ki : 0, l.k = X[n.b].ki;
    }
    o.cond = lone ? c.leaves->cond : c.leaves->form ? logic_in_line : logic_on_wholes;
}

using put_whole_t = void (*)(const slot&, unsigned char*, int64_t);
constexpr auto put_whole_fns = by_index<F_B8 + 1>([]<int F>() -> put_whole_t { return F ? &store_whole<(F ? F : F_B8)> : nullptr; });

// SET of a plain binary field from its program, which stores the value (I_STORE) as assign_number
// does; false, nothing done, when a value leaves its bound (in assign_pair's place).
bool assign_units(const dop* o, const bases& b) { return run_code(o->scaled_code, b, nullptr); }
// The end of a SET's program emitted from start on, the value in the form F: an element's
// program leaves the store to put_units, a plain target's stores it itself.
void end_program(dop& o, std::vector<iop>& code, size_t start, int f) {
    o.scaled_prog = uint32_t(start);
    iop& end = code.emplace_back();  // I_END
    if (o.sub) {
        o.put_units = put_whole_fns[f];
        return;
    }
    end.code = uint8_t(I_STORE + f);
    end.local = o.target.local;
    end.storage = o.target.storage;
    end.k = fld_is_signed(o.target.size);
    end.element = o.target.element;
    end.local2 = o.target.joins != 0;
    end.storage3 = o.target.joins;
    o.assign_pair = assign_units;
}

// SET of a binary field with decimals from a tree with a program on its units; SET of a plain
// binary field from a whole tree with a flat program (neither f = f + v nor assign_pair's).
void choose_program(dop& o, const std::vector<xnode>& X, std::vector<iop>& code) {
    int t = fld_decimals(o.target.size), terms = 0;
    if (o.kind != K_ASSIGN || !o.x || o.assign_pair) return;
    size_t start = code.size();
    if (o.target.scaled_bytes && t <= SCALED_MAX_DEC && emit_scaled(X, o.x, code, 0, t, &terms))
        return end_program(o, code, start, scaled_form(o.target));
    code.resize(start);
    if (o.target.form != F_GENERAL && !o.sub && !o.accum && X[o.x].ifn && emit_code(X, o.x, code, 0))
        return end_program(o, code, start, o.target.form);
    code.resize(start);
}
// See dop::assign_pair: the tree's int_binary_node and the store of assign_number in one, the
// target's form F, x's form L, y (R) a field of x's form added or subtracted, or a whole constant
// k added (negated for a difference), multiplied by, or divided by (in_div) for the remainder or
// a whole quotient (one with a fraction goes to the doubles).
enum : int { PAIR_ADD, PAIR_SUB, PAIR_CONST, PAIR_MULK, PAIR_MODK, PAIR_DIVK };
template <int F, int L, int R>
bool assign_pair(const dop* o, const bases& b) {
    int64_t x = load_int<L>(b.at(o->source) + o->source.storage), y = o->k;
    if (R < PAIR_CONST) y = load_int<L>(b.at(o->right) + o->right.storage);
    if (L == F_B8 && (!exact(x) || !exact(y))) return false;
    int64_t rest = R >= PAIR_MODK ? remainder_by<unsigned_form(L)>(o->in_div, x) : 0;
    int64_t z = R == PAIR_SUB ? x - y : R == PAIR_MODK ? rest : R == PAIR_DIVK ? x / y : x + y;
    if ((R == PAIR_DIVK && rest) || (R == PAIR_MULK && __builtin_mul_overflow(x, y, &z))) return false;
    if (R < PAIR_MODK && !exact(z)) return false;  // (a remainder or a quotient is no larger than x)
    const slot& t = o->target;
    store_whole<F>(t, b.at(t) + t.storage, z);
    curr_sub = 0;
    if (t.joins) join_slot(t);
    return true;
}
// The same for money in units: x of the target's units form F, y a field of form G (0: the
// constant in_k2, below the bound), subtracted when in_op; x is the target when SAME. Below 2^48
// units the doubles' sum, scaled and rounded on store, is the whole sum: an eight-byte operand
// only is bounded (from -2^40 to below 2^40; past that the doubles decide).
template <int F, int G, bool SAME>
bool assign_units_pair(const dop* o, const bases& b) {
    const slot& t = o->target;
    unsigned char* p = b.at(t) + t.storage;
    int64_t x = load_int<F>(SAME ? p : b.at(o->source) + o->source.storage);
    int64_t y = G ? load_int<(G ? G : F_B8)>(b.at(o->right) + o->right.storage) : o->in_k2;
    constexpr uint64_t B2 = 2 * SCALED_BOUND;
    if ((F == F_B8 && uint64_t(x + SCALED_BOUND) >= B2) || (G == F_B8 && uint64_t(y + SCALED_BOUND) >= B2)) return false;
    store_whole<F>(t, p, o->in_op ? x - y : x + y);
    curr_sub = 0;
    if (t.joins) join_slot(t);
    return true;
}
using assign_pair_t = bool (*)(const dop*, const bases&);
// By the target's form, x's form and y's kind; money's by the units' forms of the target and y.
constexpr auto assign_pair_fns = by_index<F_B8 + 1>([]<int F>() {
    return by_index<F_B8 + 1>([]<int L>() {
        return by_index<PAIR_DIVK + 1>([]<int R>() -> assign_pair_t { return L ? &assign_pair<(F ? F : F_B8), (L ? L : F_B8), R> : nullptr; });
    });
});
constexpr auto units_pair_fns = by_index<F_B8 + 1>([]<int F>() {
    return by_index<F_B8 + 1>([]<int G>() {
        return by_index<2>([]<int S>() -> assign_pair_t { return F ? &assign_units_pair<(F ? F : F_B8), G, S != 0> : nullptr; });
    });
});

// Chooses assign_pair for a K_ASSIGN of x + y or x - y, or of x * k, x % k or x / k (k a whole
// constant, not zero for the last two): on whole numbers when the chain has a whole-number
// evaluation, in units (sums and differences only) when x, y and the target are binary fields with
// the same decimals, x's units of the target's form (y may be a constant of no more places). Money's
// f = f + v and f = f - v on up to six bytes each is whole f = f + v in the interpreter's walk.
void choose_assign_pair(dop& o, const std::vector<xnode>& X) {
    int op = o.x ? X[o.x].op : int(X_CONST), by_k = op == X_MUL || op == X_MOD || op == X_DIV;
    if (o.kind != K_ASSIGN || o.accum || o.sub || !o.x || (op != X_ADD && op != X_SUB && !by_k)) return;
    const xnode &v = X[o.x], &l = X[v.a], &r = X[v.b];
    int t = fld_decimals(o.target.size), places = scaled_places(X, v.b);
    auto units = [&](const xnode& n) { return n.op == X_LOAD && n.s.scaled_bytes && fld_decimals(n.s.size) == t; };
    bool k = v.right_const != 0;
    slot u = o.target;
    u.form = uint8_t(u.scaled_bytes ? scaled_form(u) : F_GENERAL);
    if (o.target.form != F_GENERAL && v.ifn && !v.prog && l.op == X_LOAD && l.s.form != F_GENERAL &&
        (k ? r.op == X_CONST && r.k_int && (op == X_MUL || r.ki) : r.op == X_LOAD && r.s.form == l.s.form && !by_k)) {
        o.k = k ? r.ki : 0;
        o.right = r.s;
        o.in_div = v.kd;
        int pair = op == X_MUL ? PAIR_MULK : op == X_MOD ? PAIR_MODK : op == X_DIV ? PAIR_DIVK
                 : k ? PAIR_CONST : op == X_ADD ? PAIR_ADD : PAIR_SUB;
        o.assign_pair = assign_pair_fns[o.target.form][l.s.form][pair];
    } else if (!by_k && u.form && t <= SCALED_MAX_DEC && units(l) && scaled_form(l.s) == u.form &&
               ((k = r.op == X_CONST && places >= 0 && places <= t) || units(r))) {
        o.k = k ? int64_t(std::round(r.k * double(ten_units[places]))) * ten_units[t - places] : 0;
        if (o.k <= -SCALED_BOUND || o.k >= SCALED_BOUND) return;
        o.right = k ? slot{} : r.s;
        o.right.form = uint8_t(k ? F_GENERAL : scaled_form(r.s));
        o.assign_pair = units_pair_fns[u.form][o.right.form][same_field(l.s, o.target)];
    } else return;
    o.source = l.s;
    o.in_op = v.op == X_SUB && !k;
    o.in_k2 = o.k = v.op == X_SUB && k ? -o.k : o.k;
    if (!u.form || u.form == F_B8 || o.right.form == F_B8 || !same_field(l.s, o.target)) return;
    form_range(u, &o.for_lo, &o.for_hi);
    o.in_shape = k ? IN_FK : IN_FF;
    o.in_b = {o.right.form, o.right.local, o.right.storage};
}

using get_whole_t = int64_t (*)(const unsigned char*);
constexpr auto get_whole_fns = by_index<F_B8 + 1>([]<int F>() -> get_whole_t { return F ? &load_int<(F ? F : F_B8)> : nullptr; });

// The FOR step and its comparison fused, when the pass is f = f + k (or - k) on a binary field
// and the condition compares f, as a plain field, with a bound that has a whole-number evaluation.
void choose_for_step(dop& o, const std::vector<dop>& ops, const std::vector<xnode>& X) {
    if (o.kind != K_WHILE || !o.pass_op) return;
    const dop& p = ops[o.pass_op];
    if (!p.accum) return;
    const xnode& step = X[p.operand];
    const xnode& cond = X[o.cond_node];
    if (step.op != X_CONST || !step.k_int || cond.op != X_CMP) return;
    const xnode& l = X[cond.a];
    const xnode& r = X[cond.b];
    if (l.op != X_LOAD || !same_field(l.s, p.target) || !r.ifn || p.target.form == F_GENERAL) return;
    o.in_flags = cond.flags;
    o.for_step = X[p.x].op == X_ADD ? step.ki : -step.ki;
    o.for_bound = cond.b;
    o.target = p.target;
    o.for_shape = r.op == X_CONST ? IN_FK : r.op == X_LOAD && r.s.form != F_GENERAL ? IN_FF : IN_NODE;
    o.in_k2 = r.ki;
    o.in_b = {r.s.form, r.s.local, r.s.storage};
    form_range(o.target, &o.for_lo, &o.for_hi);
}

// A SWITCH on a selector with a whole-number evaluation whose CASE values are all whole and
// close together: its values again at the end of the list, then a map by value from the lowest
// on, each entry the first CASE of that value (or after 0: none).
void choose_switch(dop& o, const std::vector<xnode>& X, std::vector<swcase>& cases) {
    if (o.kind != K_SWITCH || !o.case_count || !X[o.x].ifn) return;
    std::vector<swcase> list(cases.begin() + o.cases, cases.begin() + o.cases + o.case_count);
    auto [lo, hi] = std::minmax_element(list.begin(), list.end(), [](auto& a, auto& b) { return a.value < b.value; });
    for (const swcase& k : list)
        if (std::fabs(k.value) >= 4503599627370496.0 || k.value != std::floor(k.value)) return;
    if (hi->value - lo->value >= 8.0 * o.case_count + 8) return;
    o.in_k1 = int64_t(lo->value);
    o.in_k2 = int64_t(hi->value) - o.in_k1 + 1;
    o.cases = uint32_t(cases.size());
    cases.insert(cases.end(), list.begin(), list.end());
    cases.resize(cases.size() + size_t(o.in_k2));
    for (auto k = list.rbegin(); k != list.rend(); ++k) cases[o.cases + o.case_count + size_t(int64_t(k->value) - o.in_k1)] = *k;
}

// The shapes carried out in the interpreter's own walk (see dop::in_shape).
void choose_inline(dop& o, const std::vector<xnode>& X) {
    auto binary_field = [&](uint32_t i) { return X[i].op == X_LOAD && X[i].s.form != F_GENERAL; };
    auto whole_const = [&](uint32_t i) { return X[i].op == X_CONST && X[i].k_int; };
    auto place = [](const slot& s) { return dop::place{s.form, s.local, s.storage}; };
    if ((o.kind == K_IF || o.kind == K_WHILE) && o.cond && o.cond_plain && X[o.cond_node].op == X_CMP) {
        const xnode& c = X[o.cond_node];
        const xnode& l = X[c.a];
        o.in_flags = c.flags;
        if (binary_field(c.a) && (whole_const(c.b) || binary_field(c.b))) {
            o.in_shape = whole_const(c.b) ? IN_FK : IN_FF;
            o.in_a = place(l.s);
            o.in_b = place(X[c.b].s);
            o.in_k2 = X[c.b].ki;
        } else if ((l.op == X_ADD || l.op == X_SUB || l.op == X_MUL || l.op == X_MOD) && l.ifn && binary_field(l.a) &&
                   whole_const(l.b) && whole_const(c.b) && (l.op != X_MOD || X[l.b].ki != 0)) {
            o.in_shape = uint8_t(IN_FOK + (l.op == X_ADD ? 0 : l.op == X_SUB ? 1 : l.op == X_MUL ? 2 : 3));
            o.in_a = place(X[l.a].s);
            o.in_k1 = X[l.b].ki;
            o.in_k2 = X[c.b].ki;
            if (l.op == X_MOD) o.in_div = make_divisor(o.in_k1);
        }
        return;
    }
    if (o.kind == K_ASSIGN && o.accum) {
        const xnode& v = X[o.operand];
        form_range(o.target, &o.for_lo, &o.for_hi);
        o.in_op = X[o.x].op == X_SUB;
        if (whole_const(o.operand)) {
            o.in_shape = IN_FK;
            o.in_k2 = v.ki;
        } else if (binary_field(o.operand)) {
            o.in_shape = IN_FF;
            o.in_b = place(v.s);
        } else if (v.op != X_LOAD && v.op != X_CONST && v.ifn) {
            o.in_shape = IN_NODE;
        }
    }
}

// The second operand of a condition of shape S (see dop::in_shape), the first (l) read already
// (never negative when NONNEG is set): false when a value is not whole.
template <int S, bool NONNEG = false>
[[gnu::always_inline]] inline bool shape_operand(const dop* o, int64_t& l, int64_t& r) {
    r = o->in_k2;
    if constexpr (S == IN_FOK) l += o->in_k1;
    else if constexpr (S == IN_FOK_SUB) l -= o->in_k1;
    else if constexpr (S == IN_FOK_MUL) {
        if (__builtin_mul_overflow(l, o->in_k1, &l)) return false;
    } else if constexpr (S == IN_FOK_MOD) {
        // By a constant other than zero: smaller in magnitude than the dividend (whole below 2^53).
        l = remainder_by<NONNEG>(o->in_div, l);
        return true;
    }
    return S == IN_FK || exact(l);
}

// The operand v of f = f + v of shape S.
template <int S>
[[gnu::always_inline]] inline bool accum_operand(const dop* o, const xnode* X, const bases& B, int64_t& r) {
    if constexpr (S == IN_FK) return r = o->in_k2, true;
    return X[o->operand].ifn(X, X[o->operand], B, &r);
}

// A whole compiled chain; curr_sub as the chain's field address computations leave it.
inline double run_chain(const xnode* X, uint32_t i, const bases& b) {
    double v = eval(X, i, b);
    if (X[i].last_plain) curr_sub = 0;
    return v;
}

// SET of a plain field from the expression stack (its chain has no compiled form: a text's).
bool assign_stacked(const dop* o, const bases& b) {
    const slot& t = o->target;
    curr_sub = 0;
    run_ops(o->chain);
    expr_pop(b.at(t) + t.storage, t.size, t.type);
    curr_sub = 0;
    if (t.joins) join_slot(t);
    return true;
}

// SET of a numeric field from a compiled chain; b: the areas of the current frame.
[[gnu::always_inline]] inline void assign_number(const dop* o, const xnode* X, const bases& b) {
    const slot& t = o->target;
    if (o->accum && expr_stack.top == -1) {
        // The target's element index: 0, as a plain field leaves it.
        o->accum(o, X, b);
        curr_sub = 0;
        if (t.joins) join_slot(t);
        return;
    }
    unsigned char* target;
    if (o->sub) {
        target = element_at(t, X, o->sub, b);
    } else {
        target = b.at(t) + t.storage;
        curr_sub = 0;
    }
    int32_t sub = curr_sub;
    int64_t whole;
    if (expr_stack.top != -1) {
        run_ops(o->chain);
        expr_pop(target, t.size, t.type);
    } else if (o->put_whole && X[o->x].ifn && X[o->x].ifn(X, X[o->x], b, &whole)) {
        // A whole value stored into a binary field (the chain's curr_sub is overwritten below).
        o->put_whole(t, target, whole);
    } else if (o->put_units && run_code(o->scaled_code, b, &whole)) {
        o->put_units(t, target, whole);  // money in the element's units, as store_scaled stores it
    } else {
        store(t, target, run_chain(X, o->x, b));
    }
    curr_sub = sub;
    if (t.joins) join_slot(t);
}

inline bool is_stop(uint32_t r, int opcode) { return r > 0 && op_table_base[r + OPR_OPCODE] == opcode; }

}  // namespace

namespace {

// Whether the tree at i may read bytes of the field t.
bool tree_reads(const std::vector<xnode>& X, uint32_t i, const slot& t) {
    const xnode& n = X[i];
    if (n.op == X_LOGIC || n.op == X_BUILTIN) return true;
    if ((n.op == X_LOAD || n.op == X_LOAD_SUB) && reaches(n.s, t)) return true;
    return n.op != X_LOAD && n.op != X_CONST && ((n.a && tree_reads(X, n.a, t)) || (n.b && tree_reads(X, n.b, t)));
}

// Expression operations, built-ins, SET and GET (its reads end in the level they began in) change
// neither the table in use nor the current frame: a record run by opcode needs no check after them.
bool steady_opcode(int opcode) {
    return (opcode >= OP_COMPARE && opcode <= OP_ASSIGN) || opcode == OP_PUSH_TYPED_LITERAL || opcode == OP_GET ||
           opcode == OP_PUSH_TEXT_ITEM;
}
}  // namespace

void dec::dec_choose(dec_table* d) {
    choose_fns(d->nodes, d->code, d->leaves);
    for (size_t i = 1; i < d->ops.size(); ++i) choose_accum(d->ops[i], d->nodes), choose_cond(d->ops[i], d->nodes, d->leaves);
    for (size_t i = 1; i < d->ops.size(); ++i) choose_for_step(d->ops[i], d->ops, d->nodes);
    for (size_t i = 1; i < d->ops.size(); ++i) {
        dop& o = d->ops[i];
        // A jump to the end of its chain ends the chain (after() found nothing to follow).
        if (o.kind == K_IF || o.kind == K_GOTO)
            o.jump_ends = !o.jump_off || (o.jump_off + OPR_HEAD <= d->length && !o.jump_next);
        if (o.kind == K_ASSIGN) o.put_whole = put_whole_fns[o.target.form];
        if (o.kind == K_GENERAL) o.steady = steady_opcode(d->base[o.offset + OPR_OPCODE]);
        if (o.kind == K_GENERAL && d->base[o.offset + OPR_OPCODE] == OP_GET &&
            op_a(d->base + o.offset) + ACC_SIZE <= d->length) {
            o.get = static_cast<uint32_t>(d->gets.size());
            d->gets.push_back(get_call_of(d->base, d->base + o.offset));
        }
        choose_assign_pair(o, d->nodes);
        if (o.kind == K_ASSIGN && !o.x) o.assign_pair = assign_stacked;
        choose_program(o, d->nodes, d->code);
        choose_inline(o, d->nodes);
        choose_switch(o, d->nodes, d->cases);
    }
    // the programs' addresses again: the money programs were added after them
    for (xnode& n : d->nodes)
        if (n.prog) n.code = &d->code[n.prog];
}

inline dec_table* current_form() {
    dec_table* d = current_level ? current_level->dec : nullptr;
    return d && d->base == op_table_base ? d : nullptr;
}

bool dec_run_chain(uint32_t chain, int* result) {
    dec_table* d = current_form();
    if (!d) return false;
    uint32_t i = chain < d->length ? d->index[chain] : 0;
    if (!i) return false;
    *result = dec_run(d, i);
    return true;
}

const unsigned char* dec_local_image(uint32_t proc) {
    dec_table* d = current_form();
    if (!d) return nullptr;
    auto it = d->locals.find(proc);
    return it == d->locals.end() ? nullptr : it->second.data();
}

bool dec_number(uint32_t chain, double* out) {
    if (expr_stack.top != -1 || !chain) return false;
    dec_table* d = current_form();
    if (!d) return false;
    uint32_t i = chain < d->length ? d->index[chain] : 0;
    if (!i) return false;
    const dop& o = d->ops[i];
    if (!o.chain_value) return false;
    *out = run_chain(d->nodes.data(), o.x, here());
    return true;
}

namespace {

// A field's bytes copied: the usual widths without a call.
[[gnu::always_inline]] inline void copy_bytes(unsigned char* to, const unsigned char* from, uint32_t n) {
    switch (n) {
        case 2: std::memcpy(to, from, 2); return;
        case 4: std::memcpy(to, from, 4); return;
        case 6: std::memcpy(to, from, 6); return;
        case 8: std::memcpy(to, from, 8); return;
        default: std::memmove(to, from, n); return;
    }
}

// A procedure's initial local storage copied into its frame's (n is at least 8): short ones by
// two overlapping moves.
[[gnu::always_inline]] inline void copy_image(unsigned char* to, const unsigned char* from, uint32_t n) {
    if (n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else std::memcpy(to, from, n);
}

// A computed argument's value stored into its parameter, as the chain would leave it (the
// expression stack empty).
inline void put_arg(const call_arg& g, const xnode* X, const bases& b, unsigned char* dest) {
    const xnode& v = X[g.value];
    int64_t whole;
    if (g.put_whole && v.ifn && v.ifn(X, v, b, &whole)) {
        // A whole value stored into a binary parameter.
        g.put_whole(g.dest, dest, whole);
        if (v.last_plain) curr_sub = 0;
    } else {
        store(g.dest, dest, run_chain(X, g.value, b));
    }
}

}  // namespace

// A call run here, planned once its statements are known to be plain (stores: the targets of
// their stores; all: other code may run between them). Arguments that are constants leave the
// same bytes in their parameters on every call: they are stored once into a copy of the initial
// local storage and left out of the arguments passed (only a parameter that no other argument's
// parameter overlaps). A frame kept from the DO's last call gives back their initial values to
// the bytes the statements may store into (all of them when other code may run in between), less
// the parameters every call passes and the fields the first statements set before anything reads
// them: from restore_at, at least 8 (lo is within local_size: the 8 bytes after it are storage).
void dec::plan_call(const dec_table* d, call_rec& c, bool all, const std::vector<slot>& stores) {
    const xnode* X = d->nodes.data();
    for (call_arg& g : c.args)
        if (!g.copy && fld_is_number(g.dest.size)) g.put_whole = put_whole_fns[g.dest.form];
    for (call_result& g : c.results)
        if (!g.copy && g.src.form != F_GENERAL && g.dest.form != F_GENERAL) {
            g.get_whole = get_whole_fns[g.src.form];
            g.put_whole = put_whole_fns[g.dest.form];
        }
    if (!c.local_size) return;
    std::vector<call_arg> kept;
    for (size_t i = 0; i < c.args.size(); ++i) {
        const call_arg& g = c.args[i];
        if (!g.copy) c.clears_stack = 1;
        bool fold = !g.copy && X[g.value].op == X_CONST;
        for (size_t j = 0; fold && j < c.args.size(); ++j)
            if (j != i && g.dest.storage < slot_end(c.args[j].dest) && c.args[j].dest.storage < slot_end(g.dest)) fold = false;
        if (!fold) {
            kept.push_back(g);
            continue;
        }
        if (c.site_image.empty()) c.site_image.assign(c.image, c.image + c.local_size + 8);
        // A constant reads no field: no areas are needed.
        unsigned char* data = nullptr;
        bases none{{data, data}};
        put_arg(g, X, none, c.site_image.data() + g.dest.storage);
    }
    if (!c.site_image.empty()) c.image = c.site_image.data();
    c.args = std::move(kept);
    c.args_copied = 1;
    for (const call_arg& g : c.args)
        if (!g.copy) c.args_copied = 0;
    if (c.args_copied && c.args.size() == 1)
        c.one_arg = {1, c.args[0].src.local, 1, c.args[0].dest.storage, c.args[0].src.storage, c.args[0].bytes};
    c.results_copied = c.returns && !c.results.empty();
    for (const call_result& g : c.results)
        if (!g.copy || g.dest.joins) c.results_copied = 0;
    if (c.results_copied && c.results.size() == 1) {
        const call_result& g = c.results[0];
        c.one_res = {1, g.src.local, g.dest.local, g.dest.storage, g.src.storage, g.bytes};
    }
    std::vector<uint32_t> set_first;
    std::vector<const dop*> prefix;
    for (uint32_t i = c.body_rec; i && !all; i = d->ops[i].next) {
        const dop& o = d->ops[i];
        if (o.kind == K_NOP) continue;
        if (o.kind != K_COPY && (o.kind != K_ASSIGN || o.sub || !o.x)) break;
        prefix.push_back(&o);
        bool read = o.target.occurs > 1;
        for (const dop* r : prefix)
            read |= r->kind == K_COPY ? reaches(r->source, o.target) : tree_reads(d->nodes, r->x, o.target);
        if (!read) set_first.push_back(o.target.fld);
    }
    for (const call_arg& g : c.args) set_first.push_back(g.dest.fld);
    uint32_t bytes = c.local_size + 8, lo = all ? 0 : bytes, hi = all ? bytes : 0;
    for (const slot& s : stores)
        if (s.local && std::find(set_first.begin(), set_first.end(), s.fld) == set_first.end())
            lo = std::min(lo, s.storage), hi = std::max(hi, slot_end(s));
    if (hi <= lo) return;
    c.restore_at = lo;
    c.restore_bytes = std::max(hi - lo, 8u);
}

namespace {

// The results of a call that are not all plain copies, each stored in the caller's field (b)
// and its joined copies.
[[gnu::noinline]] void take_results(const call_rec& c, const xnode* X, const proc_frame& frame, const bases& b) {
    for (const call_result& g : c.results) {
        const unsigned char* src = (g.src.local ? frame.locals : b.area[0]) + g.src.storage;
        if (g.copy) {
            copy_bytes(b.at(g.dest) + g.dest.storage, src, g.bytes);
            if (g.dest.joins)
                for (int i = 0; i < g.occurs; ++i) {
                    curr_sub = i;
                    join_slot(g.dest);
                }
            curr_sub = 0;
            continue;
        }
        unsigned char* dest;
        if (g.sub) {
            dest = element_at(g.dest, X, g.sub, b);
        } else {
            dest = b.at(g.dest) + g.dest.storage;
            curr_sub = 0;
        }
        int64_t whole;
        // A whole number below 2^53 is stored as its double would be.
        if (g.get_whole && exact(whole = g.get_whole(src)))
            g.put_whole(g.dest, dest, whole);
        else
            store(g.dest, dest, load(g.src, src));
        if (g.dest.joins) join_slot(g.dest);
        curr_sub = 0;
    }
}

// The arguments of a call, some of them computed, stored into the frame's local storage.
[[gnu::noinline]] void pass_args(const call_rec& c, const xnode* X, const bases& b, unsigned char* locals) {
    for (const call_arg& g : c.args) {
        unsigned char* dest = locals + g.dest.storage;
        if (g.copy) {
            copy_bytes(dest, b.at(g.src) + g.src.storage, g.bytes);
            curr_sub = 0;
        } else {
            put_arg(g, X, b, dest);
        }
    }
}

// A call's first frame: what stays from one call of the DO to the next (the table, the
// procedure, its counters) and its local storage with the initial values (an end of the
// program frees it with the frame's).
[[gnu::noinline]] void first_frame(call_rec& c, prog_ctx* level) {
    proc_frame& frame = c.frame;
    frame.table = level;
    frame.procedure = c.proc;
    c.stats = proc_counters(level, c.number);
    if (!c.local_size) return;
    frame.locals_size = c.local_size + 8;
    frame.locals = take_local_storage(frame.locals_size);
    copy_image(frame.locals, c.image, frame.locals_size);
}

// The first half of a call carried out here, as run_procedure carries it out for such a
// procedure in a frame with modes: the DO's frame current from now on, the arguments passed and
// *areas the procedure's (*caller_areas the caller's); false (nothing done) when the call must go
// through run_procedure.
[[gnu::always_inline]] inline bool call_enter(call_rec& c, const xnode* X, bases* areas, bases* caller_areas) {
    proc_frame* caller = cur_frame;
    proc_frame& frame = c.frame;
    if (!c.may_run_here || !caller || !caller->mode_list || !caller->window || frame.previous) return false;
    if ((c.flags & DOF_SAME) && !caller->cur_mode) return false;
    prog_ctx *level = current_level, *prog = cur_prog;
    // A table with customisation lists may give the procedure triggers and a window of its own.
    if (level->custom_lists || !screen_run.statements_ended || !prog) return false;
    const bases& b = *caller_areas = *areas;
    if (frame.table != level) first_frame(c, level);
    else if (c.restore_bytes) copy_image(frame.locals + c.restore_at, c.image + c.restore_at, c.restore_bytes);
    if (unsigned char* locals = frame.locals) {
        // The arguments, read in the caller's frame.
        if (c.clears_stack) expr_stack.top = -1;
        if (c.one_arg.on) {
            copy_bytes(locals + c.one_arg.to, b.area[c.one_arg.from_local] + c.one_arg.from, c.one_arg.bytes);
            curr_sub = 0;
        } else if (c.args_copied) {
            for (const call_arg& g : c.args) copy_bytes(locals + g.dest.storage, b.at(g.src) + g.src.storage, g.bytes);
            if (!c.args.empty()) curr_sub = 0;
        } else {
            pass_args(c, X, b, locals);
        }
    }
    frame.previous = caller;
    frame_count_entry(frame, level, c.stats);
    frame.window = caller->window;
    frame.row_origin = caller->row_origin;
    frame.col_origin = caller->col_origin;
    frame.flags = caller->flags & FRAME_EXPORT;
    cur_frame = &frame;
    prog->stack = &frame;
    prog_exit_status = 0;
    areas->area[1] = frame.locals ? frame.locals : b.area[0];
    return true;
}

// The second half, once the procedure's statements have run: the frame ended (ready for the
// next call), the results stored in the caller's fields and *areas the caller's areas b again.
[[gnu::always_inline]] inline void call_leave(call_rec& c, const xnode* X, bases* areas, const bases& b) {
    proc_frame& frame = c.frame;
    proc_frame* caller = frame.previous;
    tmp_reset();
    screen_run.statements_ended();
    if (frame.step_over) caller->step_over = 1, frame.step_over = 0;
    prog_exit_status = std::exchange(frame.exit_status, int16_t(0));
    frame_count_leave(frame);
    cur_frame = caller;
    cur_prog->stack = caller;
    if (const one_move& m = c.one_res; m.on) {
        copy_bytes(b.area[m.to_local] + m.to, (m.from_local ? frame.locals : b.area[0]) + m.from, m.bytes);
        curr_sub = 0;
    } else if (c.results_copied) {
        for (const call_result& g : c.results)
            copy_bytes(b.at(g.dest) + g.dest.storage, (g.src.local ? frame.locals : b.area[0]) + g.src.storage, g.bytes);
        curr_sub = 0;
    } else if (c.local_size && c.returns) {
        take_results(c, X, frame, b);
    }
    frame.previous = nullptr;
    sub_screen_return = 0;
    *areas = b;
}

}  // namespace

// The code of the shapes carried out in line, made for each form (used inside dec_run).
// The FOR step and its comparison for a counter of form F and a bound that is a field of form G
// or (G 0) a constant or another tree, on whole numbers below 2^53 as the pass and the condition
// would run them; a value the counter's form holds is stored as it is and reads back unchanged.
#define FOR_STEP(F, G)                                                                       \
    for_step_##F##_##G: {                                                                    \
        const slot& t = o->target;                                                           \
        unsigned char* at = B.at(t) + t.storage;                                             \
        bool warm = at == carried_at; /* the loop's last step kept what is there */         \
        int64_t f = warm ? carried : load_int<F>(at), r;                                     \
        if (F == F_B8 && !exact(f)) goto for_pass;                                         \
        f += o->for_step;                                                                    \
        if (f >= o->for_lo && f <= o->for_hi) {                                              \
            write_plain<F>(at, f);                                                           \
        } else {                                                                             \
            if (!exact(f)) goto for_pass;                                                  \
            store_whole<F>(t, at, f);                                                        \
            f = load_int<F>(at);                                                             \
        }                                                                                    \
        curr_sub = 0;                                                                        \
        if (t.joins) join_slot(t);                                                           \
        if (sig_any_noted) {                                                                 \
            sig_dispatch();                                                                  \
            f = load_int<F>(at);                                                             \
            warm = false;                                                                    \
        }                                                                                    \
        if (F == F_B8 && !exact(f)) goto for_cond;                                         \
        if (warm && (o->carry & CARRY_BOUND)) {                                              \
            r = carried_bound;                                                               \
        } else if (G == 0 && o->for_shape == IN_FK) {                                        \
            r = o->in_k2;                                                                    \
        } else if (G == 0) {                                                                 \
            if (!X[o->for_bound].ifn(X, X[o->for_bound], B, &r)) goto for_cond;              \
        } else {                                                                             \
            r = load_int<G == 0 ? F_B8 : G>(B.area[o->in_b.local] + o->in_b.storage);        \
            if (G == F_B8 && !exact(r)) goto for_cond;                                     \
        }                                                                                    \
        if (!compared(o->in_flags, f, r)) {                                                  \
            --loops_open;                                                                    \
            carried_at = nullptr;                                                            \
            NEXT();                                                                          \
        }                                                                                    \
        /* (No other loop's step runs while a body with carry runs: it is null otherwise.) */ \
        carried_at = o->carry ? at : nullptr;                                                \
        carried = f;                                                                         \
        carried_bound = r;                                                                   \
        o = o->body_p;                                                                       \
        DISPATCH();                                                                          \
    }
// The condition of an IF (or a WHILE: W) of shape S whose first field has form F; the general
// code (if_op, while_cond) when the stack is not empty or a value is not whole.
#define IF_SHAPE(name, S, F) SHAPE_TEST(name##_##F, 0, S, F, 0) SHAPE_TEST(w##name##_##F, 1, S, F, 0)
#define SHAPE_TEST(label, W, S, F, G)                                                        \
    label: {                                                                                 \
        if (W) signal_safe_point();                                                          \
        if (expr_stack.top != -1) goto label##_general;                                      \
        const unsigned char* pa = B.area[o->in_a.local] + o->in_a.storage;                   \
        const unsigned char* pb = B.area[o->in_b.local] + o->in_b.storage;                   \
        int64_t l = pa == carried_at ? carried : load_int<F>(pa), r;                         \
        if (G) r = pb == carried_at ? carried : load_int<G ? G : F_B8>(pb);                  \
        if ((F == F_B8 && !exact(l)) || (G == F_B8 && !exact(r))) goto label##_general;      \
        if (!G && !shape_operand<S, unsigned_form(F)>(o, l, r)) goto label##_general;        \
        curr_sub = 0;                                                                        \
        if (compared(o->in_flags, l, r) != W) NEXT();                                        \
        if (W) goto while_true;                                                              \
        goto if_false;                                                                       \
    }                                                                                        \
    label##_general:                                                                         \
        if (W) goto while_cond;                                                              \
        goto if_op;
// An IF (a WHILE) comparing a field of form F with one of form G.
#define IF_FIELDS(F, G) SHAPE_TEST(if_ff_##F##_##G, 0, IN_FF, F, G) SHAPE_TEST(wif_ff_##F##_##G, 1, IN_FF, F, G)
// f = f + v or f = f - v on a target of form F (as accum_node makes it), v of shape S or a
// field of form G; a result the target's form holds is stored as it is.
#define ACCUM_END(F)                                                                         \
    int64_t sum = o->in_op ? l - r : l + r;                                                  \
    if (sum >= o->for_lo && sum <= o->for_hi) {                                              \
        write_plain<F>(p, sum);                                                              \
    } else {                                                                                 \
        if (!exact(sum)) goto assign;                                                        \
        store_whole<F>(t, p, sum);                                                           \
    }                                                                                        \
    curr_sub = 0;                                                                            \
    if (t.joins) join_slot(t);                                                               \
    NEXT();
#define ACCUM_SHAPE(name, S, F)                                                              \
    name##_##F: {                                                                            \
        if (expr_stack.top != -1) goto assign;                                               \
        const slot& t = o->target;                                                           \
        unsigned char* p = B.at(t) + t.storage;                                              \
        int64_t l = load_int<F>(p), r;                                                       \
        if ((F == F_B8 && !exact(l)) || !accum_operand<S>(o, X, B, r)) goto assign;          \
        ACCUM_END(F)                                                                         \
    }
#define ACCUM_FIELDS(F, G)                                                                   \
    accum_ff_##F##_##G: {                                                                    \
        if (expr_stack.top != -1) goto assign;                                               \
        const slot& t = o->target;                                                           \
        unsigned char* p = B.at(t) + t.storage;                                              \
        int64_t l = load_int<F>(p);                                                          \
        const unsigned char* pb = B.area[o->in_b.local] + o->in_b.storage;                   \
        int64_t r = pb == carried_at ? carried : load_int<G>(pb);                            \
        if ((F == F_B8 && !exact(l)) || (G == F_B8 && !exact(r))) goto assign;               \
        ACCUM_END(F)                                                                         \
    }
#define EVERY_FORM(M, ...) M(__VA_ARGS__, 1) M(__VA_ARGS__, 2) M(__VA_ARGS__, 3) M(__VA_ARGS__, 4) \
    M(__VA_ARGS__, 5) M(__VA_ARGS__, 6) M(__VA_ARGS__, 7)
#define EVERY_PAIR(M) EVERY_FORM(M, 1) EVERY_FORM(M, 2) EVERY_FORM(M, 3) EVERY_FORM(M, 4) \
    EVERY_FORM(M, 5) EVERY_FORM(M, 6) EVERY_FORM(M, 7)

namespace {

// dec_run's loops: as many as one chain nests, and room above for a called procedure's.
constexpr int MAX_LOOPS = 32, LOOPS_ROOM = 2 * MAX_LOOPS + 8;

// A call of a procedure whose statements are plain runs them in the caller's dec_run (see
// call_enter): the end of their chain goes back to the call. The caller's frame and the data
// area stay as they are while they run.
struct call_here {
    const dop* site = nullptr;  // the DO whose procedure's statements are running
    bases caller;               // the caller's areas while they run

    // The frame made (*b then the procedure's areas); false when the call must run through
    // run_procedure.
    [[gnu::always_inline]] bool enter(call_rec& c, const xnode* X, bases* b) { return call_enter(c, X, b, &caller); }
    // The call's end: its results taken, *b the caller's areas again.
    void leave(call_rec& c, const xnode* X, bases* b) { call_leave(c, X, b, caller); }
};

// A loop's pass chain; the pass of a FOR, one SET, is carried out here.
[[gnu::always_inline]] inline void run_pass(const dop* o, const dop* ops, const xnode* X, bases* b) {
    if (o->pass_op) assign_number(&ops[o->pass_op], X, *b);
    else if (o->pass) run_ops(o->pass), *b = here();
}

// What run_by_opcode leaves dec_run to do.
enum : int { BY_OPCODE_RETURN, BY_OPCODE_NEXT, BY_OPCODE_JUMP };

// A record without a form of its own: its operation carried out by opcode. BY_OPCODE_RETURN
// with the run's result in *result, BY_OPCODE_NEXT, or BY_OPCODE_JUMP to after *after_off.
int run_by_opcode(const dec_table* d, const dop* o, uint32_t* after_off, int* result) {
    uint32_t cur = o->offset;
    if (o->get) cur = run_get(cur, d->gets[o->get]);
    else if (run_op(&cur, result)) return BY_OPCODE_RETURN;
    *result = 0;
    if (!cur) return BY_OPCODE_RETURN;
    // An operation by opcode may have switched the table (and back).
    if (!o->steady && (op_table_base != d->base || current_form() != d)) {
        *result = run_ops(get_be24(op_table_base + cur + OPR_NEXT));
        return BY_OPCODE_RETURN;
    }
    if (cur == o->offset) return BY_OPCODE_NEXT;
    *after_off = cur;
    return BY_OPCODE_JUMP;
}

}  // namespace

// The interpreter's code addresses of dec_run, by record kind and by shape and forms.
struct codes {
    void* const* kinds;
    void* chain_end;
    void* const (*for_labels)[F_B8 + 1];
    void* const (*if_ff_labels)[F_B8 + 1][F_B8 + 1];  // by IF, WHILE
    void* const (*accum_ff_labels)[F_B8 + 1];
    void* const (*if_labels)[IN_FOK_MOD + 1][F_B8 + 1];
    void* const (*accum_labels)[F_B8 + 1];
};

// Every record's code chosen once, at its table's first run: by kind, or the code of its shape
// carried out in line for its fields' forms.
void thread_records(dec_table* d, const codes& c) {
    for (dop& r : d->ops) {
        r.go = &r == &d->ops[0] ? c.chain_end : c.kinds[r.kind];
        int w = r.kind == K_WHILE;
        if ((w || r.kind == K_IF) && r.in_shape && r.in_shape != IN_NODE && r.in_a.form != F_GENERAL)
            r.go = r.in_shape == IN_FF ? c.if_ff_labels[w][r.in_a.form][r.in_b.form] : c.if_labels[w][r.in_shape][r.in_a.form];
        int units = r.target.scaled_bytes ? scaled_form(r.target) : r.target.form;  // money in its units
        if (r.kind == K_ASSIGN && r.in_shape && r.in_shape <= IN_NODE && units != F_GENERAL)
            r.go = r.in_shape == IN_FF ? c.accum_ff_labels[units][r.in_b.form] : c.accum_labels[r.in_shape][units];
        if (r.kind == K_WHILE && r.for_shape && r.target.form != F_GENERAL)
            r.step_go = c.for_labels[r.target.form][r.for_shape == IN_FF ? r.in_b.form : 0];
    }
    d->threaded = true;
}

namespace {

// An IF's or a WHILE's condition (a condition of a shape carried out in line has code of its own,
// coming here only when a value is not whole): 1 or 0. what: the error of a damaged table.
[[gnu::always_inline]] inline int condition_holds(const dop* o, const xnode* X, const bases& B, const char* what) {
    int t = -1;
    if (o->cond && expr_stack.top == -1 && (t = o->cond(X, X[o->cond_node], B)) >= 0) {
        if (o->cond_plain) curr_sub = 0;
        return t;
    }
    return (expr_stack.top == -1 && o->x ? run_chain(X, o->x, B) : condition_on_stack(o->chain, what)) != 0.0;
}
int if_holds(const dop* o, const xnode* X, const bases& B) { return condition_holds(o, X, B, "Internal error in op table for IF"); }
int while_holds(const dop* o, const xnode* X, const bases& B) { return condition_holds(o, X, B, "Internal op table error for WHILE"); }

// The CASE value a decoded SWITCH's selector matches, null for none. A whole selector matches
// only a whole value, the one equal to it: its map's entry.
const swcase* switch_match(const dec_table* d, const dop* o, const xnode* X, const bases& B) {
    const swcase* k = d->cases.data() + o->cases;
    int64_t w;
    if (o->in_k2 && X[o->x].ifn(X, X[o->x], B, &w)) {
        if (X[o->x].last_plain) curr_sub = 0;
        const swcase* m = k + o->case_count + (w - o->in_k1);
        return uint64_t(w - o->in_k1) < uint64_t(o->in_k2) && m->after ? m : nullptr;
    }
    double v = run_chain(X, o->x, B);
    for (const swcase* end = k + o->case_count; k != end; ++k)
        if (k->value - v < 2e-8 && v - k->value < 2e-8) return k;
    return nullptr;
}

// A plain field copied as stored into a plain field of the same form.
void copy_field(const dop* o, const bases& B) {
    const slot& t = o->target;
    std::memmove(B.at(t) + t.storage, B.at(o->source) + o->source.storage, t.element);
    curr_sub = 0;
    if (t.joins) join_slot(t);
}

// A compiled value chain's value pushed on the expression stack; false (nothing done) when the
// stack has no room for it, or a comparison needs the stack empty.
bool push_value(const dop* o, const xnode* X, const bases& B) {
    if (expr_stack.top >= EXPR_STACK_SIZE - 1 - o->depth || (o->has_compare && expr_stack.top != -1)) return false;
    double v = run_chain(X, o->x, B);
    int i = ++expr_stack.top;
    expr_stack.value[i].number = v;
    expr_stack.size[i] = o->value_size;
    expr_stack.type[i] = o->value_type;
    return true;
}

// An expression chain's steps carried out in turn (the areas stay: its operations are steady): true.
bool run_steps(const dec_table* d, const dop* o, const bases& B) {
    for (const step* s = o->steps_p; s->off; ++s) {
        switch (s->kind) {
            case S_FIELD:
                curr_sub = 0;
                expr_push(B.area[s->local] + s->arg, s->size, s->type);
                continue;
            case S_LITERAL: expr_push_value(d->base + s->arg, s->size, s->type); continue;
            case S_BUILTIN: bi_dispatch(int(s->arg), s->size); continue;
            case S_VALUE:
                if (push_value(&d->ops[s->arg], d->nodes.data(), B)) continue;
                break;
            default: break;
        }
        uint32_t cur = s->off;
        int result;
        run_op(&cur, &result);
    }
    return true;
}

// A loop's body that is not plain, through the screen run time: 0 when the loop goes on, 1 when
// it ends (BREAK), else 2 with the run's result in *r.
int body_through_accepts(const dop* o, int* r) {
    *r = screen_run.enter_chain(cur_frame ? cur_frame->procedure : 0, o->body, 0);
    if (*r < 0) return 2;
    if (*r != 0 && !is_stop(uint32_t(*r), OP_CONTINUE)) return is_stop(uint32_t(*r), OP_BREAK) ? 1 : 2;
    return 0;
}

}  // namespace

// The interpreter's moves from record to record (used inside dec_run).
#define CHAIN_END()                                \
    do {                                           \
        if (loops_open > loops_floor) goto body_done; \
        if (call.site) goto call_done;             \
        return 0;                                  \
    } while (0)
#define DISPATCH() goto* o->go
#define NEXT()                                   \
    do {                                         \
        if (!o->next_p) goto next_by_offset;     \
        o = o->next_p;                           \
        DISPATCH();                              \
    } while (0)
#define FORMS(P) nullptr, &&P##_1, &&P##_2, &&P##_3, &&P##_4, &&P##_5, &&P##_6, &&P##_7
#define PAIRS(P) {}, {FORMS(P##_1)}, {FORMS(P##_2)}, {FORMS(P##_3)}, {FORMS(P##_4)}, {FORMS(P##_5)}, \
                 {FORMS(P##_6)}, {FORMS(P##_7)}
#define FOR_ROW(F) {&&for_step_##F##_0, &&for_step_##F##_1, &&for_step_##F##_2, &&for_step_##F##_3, \
                    &&for_step_##F##_4, &&for_step_##F##_5, &&for_step_##F##_6, &&for_step_##F##_7}
// The code addresses of the record kinds and of the shapes carried out in line, chosen for their
// fields' forms (see thread_records).
// By record kind; for the shapes, by the first field's form and the second's (0: a constant).
#define SHAPE_LABELS \
    static void* const labels[K_COUNT] = {&&general, &&nop,    &&statement, &&go_to, &&if_op,    &&while_op, \
                                          &&assign,  &&copy,   &&value,     &&call,  &&switch_op};           \
    static void* const for_labels[F_B8 + 1][F_B8 + 1] = { \
        {}, FOR_ROW(1), FOR_ROW(2), FOR_ROW(3), FOR_ROW(4), FOR_ROW(5), FOR_ROW(6), FOR_ROW(7)}; \
    static void* const if_ff_labels[2][F_B8 + 1][F_B8 + 1] = {{PAIRS(if_ff)}, {PAIRS(wif_ff)}}; \
    static void* const accum_ff_labels[F_B8 + 1][F_B8 + 1] = {PAIRS(accum_ff)}; \
    static void* const if_labels[2][IN_FOK_MOD + 1][F_B8 + 1] = { \
        {{}, {FORMS(if_fk)}, {}, {}, {FORMS(if_fok)}, {FORMS(if_fok_sub)}, {FORMS(if_fok_mul)}, {FORMS(if_fok_mod)}}, \
        {{}, {FORMS(wif_fk)}, {}, {}, {FORMS(wif_fok)}, {FORMS(wif_fok_sub)}, {FORMS(wif_fok_mul)}, {FORMS(wif_fok_mod)}}}; \
    static void* const accum_labels[IN_NODE + 1][F_B8 + 1] = {{}, {FORMS(accum_fk)}, {}, {FORMS(accum_node)}};
// Every shape's code, each a label of dec_run.
#define IN_LINE_SHAPES                                                                                   \
    EVERY_PAIR(FOR_STEP)                                                                                 \
    FOR_STEP(1, 0) FOR_STEP(2, 0) FOR_STEP(3, 0) FOR_STEP(4, 0) FOR_STEP(5, 0) FOR_STEP(6, 0) FOR_STEP(7, 0) \
    EVERY_FORM(IF_SHAPE, if_fk, IN_FK)                                                                   \
    EVERY_PAIR(IF_FIELDS)                                                                                \
    EVERY_FORM(IF_SHAPE, if_fok, IN_FOK)                                                                 \
    EVERY_FORM(IF_SHAPE, if_fok_sub, IN_FOK_SUB)                                                         \
    EVERY_FORM(IF_SHAPE, if_fok_mul, IN_FOK_MUL)                                                         \
    EVERY_FORM(IF_SHAPE, if_fok_mod, IN_FOK_MOD)                                                         \
    EVERY_FORM(ACCUM_SHAPE, accum_fk, IN_FK)                                                             \
    EVERY_PAIR(ACCUM_FIELDS)                                                                             \
    EVERY_FORM(ACCUM_SHAPE, accum_node, IN_NODE)

int dec_run(dec_table* d, uint32_t index) {
    const dop* ops = d->ops.data();
    const xnode* X = d->nodes.data();
    const dop* o = &ops[index];
    // The areas of the current frame: taken again after whatever may change the frame.
    bases B = here();
    uint32_t after_off;  // the operation after which execution goes on (jumps)
    // The loops whose plain bodies are running (see plain_finder): a body's end goes back to its
    // loop. A called procedure's loops open above its caller's (from loops_floor).
    const dop* loops[LOOPS_ROOM];
    int loops_open = 0, loops_floor = 0, loops_limit = MAX_LOOPS;
    // While the body of a FOR with `carry` runs: its counter's address, the value its step stored
    // there (the body's reads in line take it) and its bound when kept too; null otherwise.
    const unsigned char* carried_at = nullptr;
    int64_t carried = 0, carried_bound = 0;
    call_here call;
    SHAPE_LABELS
    if (!d->threaded) thread_records(d, {labels, &&chain_end, for_labels, if_ff_labels, accum_ff_labels, if_labels, accum_labels});
    DISPATCH();

general: {
    int result, how = run_by_opcode(d, o, &after_off, &result);
    if (how == BY_OPCODE_RETURN) return result;
    if (!o->steady) B = here();
    if (how == BY_OPCODE_NEXT) NEXT();
    goto jump_to;
}
nop:
    NEXT();
statement:
    debug_statement(o->offset);
    NEXT();
go_to:
    if (sig_any_noted) {
        sig_dispatch();
        carried_at = nullptr;  // signals' work may have changed a kept counter
    }
    goto if_false;
if_op:
    if (if_holds(o, X, B)) NEXT();
if_false:
    if (o->jump_ends) CHAIN_END();
    if (!o->jump_p) goto jump_by_offset;
    o = o->jump_p;
    DISPATCH();
while_op:
    signal_safe_point();
while_cond: {
    if (!while_holds(o, X, B)) NEXT();
while_true:
    if (o->body_rec && loops_open < loops_limit) {
        // A plain body runs here, its end coming back to body_done.
        loops[loops_open++] = o;
        o = o->body_p;
        DISPATCH();
    }
    int r, ended = body_through_accepts(o, &r);
    B = here();
    if (ended == 1) NEXT();
    if (ended == 2) return r;
    goto while_pass;
}
switch_op: {
    if (expr_stack.top != -1) goto general;
    const swcase* k = switch_match(d, o, X, B);
    after_off = k ? k->after : o->jump_off;
    if (!(k ? k->rec : o->jump)) goto jump_to;
    o = k ? &ops[k->rec] : o->jump_p;
    DISPATCH();
}
body_done:
    tmp_reset();
    // A FOR step in line leaves its loop open while the loop goes on.
    o = loops[loops_open - 1];
    if (o->step_go && expr_stack.top == -1) goto* o->step_go;
    carried_at = nullptr;
    --loops_open;
while_pass:
    run_pass(o, ops, X, &B);
    DISPATCH();
assign:
    if (o->assign_pair && expr_stack.top == -1 && o->assign_pair(o, B)) NEXT();
    assign_number(o, X, B);
    NEXT();
copy:
    copy_field(o, B);
    NEXT();
value:
    if (!(o->steps_p ? run_steps(d, o, B) : push_value(o, X, B))) goto general;
    return 0;
call: {
    call_rec& c = *o->call_p;
    if (!call.site && loops_open < MAX_LOOPS && call.enter(c, X, &B)) {
        if (o->body_p) {
            call.site = o;
            loops_floor = loops_open;
            loops_limit = LOOPS_ROOM;
            o = o->body_p;
            DISPATCH();
        }
        call.leave(c, X, &B);
        NEXT();
    }
    run_procedure(c.proc, c.flags, c.modes, c.screen_arg, c.args_in, c.args_out, nullptr);
    sub_screen_return = 0;
    carried_at = nullptr;  // the procedure's statements may have changed a kept counter
    if (!loops_open && (op_table_base != d->base || current_form() != d)) return run_ops(o->next_off);
    B = here();
    NEXT();
}
call_done:
    // The called procedure's statements have ended: back to its DO.
    o = call.site;
    call.site = nullptr;
    loops_floor = 0;
    loops_limit = MAX_LOOPS;
    call.leave(*o->call_p, X, &B);
    NEXT();
    IN_LINE_SHAPES
for_pass:
    --loops_open;
    carried_at = nullptr;
    goto while_pass;
for_cond:
    --loops_open;
    carried_at = nullptr;
    goto while_cond;
chain_end:
    CHAIN_END();
next_by_offset:
    if (!o->next_off) CHAIN_END();
    return run_ops(o->next_off);
jump_by_offset:
    after_off = o->jump_off;
jump_to: {
    uint32_t next = get_be24(op_table_base + after_off + OPR_NEXT);
    if (!next) CHAIN_END();
    uint32_t i = next < d->length ? d->index[next] : 0;
    if (!i) return run_ops(next);
    o = &ops[i];
    DISPATCH();
}
}
