// Compiling one expression against a small program: fields declared as field records in the
// operation area, the expression read from a source line, the emitted chain rendered in one line
// operation by operation with the names of the shared opcode table.
#pragma once

#include <cstdio>
#include <string>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/value.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/expr_internal.h"
#include "tests/frontend/front_fixture.h"

class expr_test : public front_test {
protected:
    void SetUp() override {
        front_test::SetUp();
        alloc_op(OPH_SIZE);
        expr_aggregates_allowed = false;
        expr_in_aggregate = 0;
        expr_entire_array_allowed = expr_entire_array_used = false;
        expr_query_context = false;
        opt_version = 3;
        field("a", 0x40a0, 'N');     // 9(5)
        field("b", 0x40a0, 'N');
        field("c", 0x40a0, 'N');
        field("x", 0x40a0, 'N');
        field("flag", 0x4020, 'N');  // 9(1)
        field("price", 0x40e2, 'N'); // 9(7).99
        field("s", 10, 'A');         // X(10)
        field("t", 20, 'A');         // X(20)
        field("d", 0x2080, 'D');
        field("arr", 0x40a0, 'N', 10);
        field("-a", 0x40a0, 'N');  // names may hold hyphens
    }

    void field(const char* name, uint16_t size, char type, int occurs = 1) {
        unsigned char* fd = alloc_op(FD_SIZE);
        put_be24(fd + FD_NAME, op_offset(put_name(name)));
        put_be16(fd + FD_SIZEWORD, size);
        put_be16(fd + FD_OCCURS, static_cast<uint16_t>(occurs));
        fd[FD_TYPE] = static_cast<unsigned char>(type);
        put_be24(fd + FD_NEXT, get_be24(op_area() + OPH_FIELDS));
        put_be24(op_area() + OPH_FIELDS, op_offset(fd));
    }

    // Each case ({text, condition, chain}) compiled on a fresh state, aggregate functions allowed
    // where `aggregates`: the chain it emits, no diagnostic, the operator stack left empty.
    template <class Cases> void expect_chains(const Cases& cases, bool aggregates = false) {
        for (const auto& c : cases) {
            SetUp();
            expr_aggregates_allowed = aggregates;
            EXPECT_EQ(render(compile(c.text, c.condition)), c.chain) << c.text;
            EXPECT_EQ(diags(), "") << c.text;
            EXPECT_EQ(oper_top, -1) << c.text << ": the operator stack is left empty";
        }
    }
    // Each case ({text, condition, message}) compiled on a fresh state, aggregate functions
    // allowed where `aggregates`: an error whose diagnostics hold the message.
    template <class Cases> void expect_errors(const Cases& cases, bool aggregates = false) {
        for (const auto& c : cases) {
            SetUp();
            expr_aggregates_allowed = aggregates;
            compile(c.text, c.condition);
            std::string d = diags();
            EXPECT_NE(d.find(c.message), std::string::npos) << c.text << " gave: " << d;
            EXPECT_GT(diag_errors, 0) << c.text;
        }
    }

    // Compiles the text as a condition (or a value) at a level of its own: the chain, or 0 after
    // an error; rc gets the parser's result.
    uint32_t compile(const std::string& text, bool condition, int* rc = nullptr) {
        source(text + "\nend\n");
        push_level();
        int r = condition ? parse_cond() : parse_expr();
        if (r == 0) r = end_expr();
        if (rc) *rc = r;
        return pop_level();
    }

    // The chain in one line, operation by operation, names from the shared opcode table: fields
    // by name with [subscript], literals by value, comparisons as cmp:relation word, AND and OR,
    // built-in calls as fn<code>/<arguments>, argument chains in parentheses.
    std::string render(uint32_t chain) {
        std::string out;
        for (uint32_t off = chain; off; off = get_be24(op_addr(off) + OPR_NEXT)) {
            const unsigned char* op = op_addr(off);
            if (!out.empty()) out += ' ';
            out += render_op(op);
        }
        return out;
    }

    std::string render_op(const unsigned char* op) {
        char buf[64];
        int code = op[OPR_OPCODE];
        uint16_t w = static_cast<uint16_t>(get_be16(op + OPR_W));
        switch (code) {
            case OP_PUSH_FIELD: {
                std::string name = reinterpret_cast<const char*>(op_addr(get_be24(op_addr(get_be24(op + OPR_B)) + FD_NAME)));
                if (uint32_t sub = get_be24(op + OPR_C)) name += "[" + render(sub) + "]";
                return name;
            }
            case OP_PUSH_LITERAL:
            case OP_PUSH_TYPED_LITERAL: {
                const unsigned char* v = op_addr(get_be24(op + OPR_A));
                if (!(w & 0x7800)) return "'" + std::string(reinterpret_cast<const char*>(v), w) + "'";
                double d = 0;
                num_unpack(v, w, &d);
                std::snprintf(buf, sizeof buf, "%s%g/%04x", code == OP_PUSH_TYPED_LITERAL ? "typed:" : "", d, w);
                return buf;
            }
            case OP_COMPARE: std::snprintf(buf, sizeof buf, "cmp:%04x", w); return buf;
            case OP_LINK_TRUE: return "and";
            case OP_LINK_FALSE: return "or";
            case OP_BUILTIN:
                std::snprintf(buf, sizeof buf, "fn%d/%d", static_cast<uint16_t>(get_be16(op + OPR_A_WORD)), op[OPR_A_BYTE]);
                return buf;
            case OP_EVAL: return "(" + render(get_be24(op + OPR_A)) + ")";
            case OP_CHOOSE:
                return "choose(" + render(get_be24(op + OPR_A)) + " | " + render(get_be24(op + OPR_B)) + " | " +
                       render(get_be24(op + OPR_C)) + ")";
            case OP_PUSH_MODE: std::snprintf(buf, sizeof buf, "mode:%d/%04x", get_be32(op_addr(get_be24(op + OPR_A))), w); return buf;
            case OP_PUSH_TEXT_ITEM: std::snprintf(buf, sizeof buf, "item%d/%d", static_cast<uint16_t>(get_be16(op + OPR_A)), w); return buf;
        }
        return op_table_info[code].name;
    }

    // The diagnostics without file name and line.
    std::string diags() {
        std::string out;
        for (const std::string& l : diag_lines()) out += l.substr(l.find(": ") == std::string::npos ? 0 : l.find(": ") + 2) + "\n";
        return out;
    }
};
