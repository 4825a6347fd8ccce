// The statements of the query compiler: SELECT with its select list, FROM list and FORMAT
// clause, UPDATE, DELETE and INSERT, each read into the current query.
#include "tools/tvxquery/compile_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/diag.h"
#include "frontend/lexer.h"

namespace query_compile {

// Size word and type of a calculated column from the expression's type.
void size_calculated(query_field* f, const qc_type& t) {
    // Text wins over any number type. A type marked 'A' without a positive length still gets a
    // column of one character, so the size is at least 1.
    if (t.alpha || (!t.numeric && t.letter == 'A')) {
        f->size_word = static_cast<uint16_t>(t.alpha > 0 ? t.alpha : 1);
        f->type = 'A';
    } else {
        int digits = t.digits, decimals = t.decimals;
        // An expression of more than one operation gets one more digit for a larger result. Digits
        // and decimals together stay within 18, and the whole digits give way: 17 digits with 3
        // decimals become 15 with 3.
        if (t.operations > 1) ++digits;
        if (digits + decimals > 18) digits = 18 - decimals;
        char letter = t.letter ? t.letter : 'N';
        // The decimals take the low five bits and the digits start at bit 5. A plain number of 7
        // digits and 2 decimals gives 0xE0 | 0x2000 | 2 | 0x0400 = 0x24E2; dates and times go
        // without 0x0400.
        f->size_word = static_cast<uint16_t>(digits << 5 | 0x2000 | decimals | (letter == 'D' || letter == 'T' ? 0 : 0x0400));
        f->type = letter;
    }
    // The byte length is worked out from the size word, so this has to follow both branches.
    f->element_length = static_cast<int16_t>(fld_size_bytes(f->size_word));
}

// Reads items until a clause word or INTO and pushes that word back for select_statement. An item
// ends as a flag on its object (object.*), as the plain field itself, or as a calculated field
// that holds the expression chain.
void select_list() {
    query_header* h = qc.current;
    int32_t t = qc_next();
    if (qc_kw(t) == KW_DISTINCT) {
        h->h_flags |= QH_DISTINCT;
        t = qc_next();
    }
    // A lone * sets a flag and selects no column here. Further items before the next clause word
    // give one error and are passed over together.
    if (qc_kw(t) == KW_MUL) {
        h->h_flags |= QH_SELECT_ALL;
        t = qc_next();
        if (!qc_is_clause_word(t)) {
            qc_error(21106);
            while (!qc_is_clause_word(t)) t = qc_next();
        }
        qc_pushback();
        return;
    }
    qc_pushback();
    // Both switches hold for the whole item loop. Its one way out is the break below, so the
    // resets after the loop are reached even when items fail.
    qc.in_select_list = true;
    qc.entire_array_allowed = true;
    for (;;) {
        t = qc_next();
        if (qc_is_clause_word(t) || qc_kw(t) == KW_INTO) break;
        // Cleared for each item, since the flag is read after the item's expression; otherwise one
        // aggregate would mark the columns that follow it.
        qc.item_is_aggregate = false;
        query_field* named = nullptr;
        query_op* chain = nullptr;
        if (t == TOK_NAME) {
            std::string word = qc.tok.text;
            if (word.size() > 2 && word.compare(word.size() - 2, 2, ".*") == 0) {
                query_object* o = qc_object_ref(word.substr(0, word.size() - 2));
                // Its fields are inserted here when the query is finished.
                o->o_flags |= QO_ALL_FIELDS | QO_STAR;
                // Remembers the last column selected so far, which marks where the object's fields
                // belong. In SELECT a, cust.*, b that is a; null means the star came before any
                // column.
                query_field* tail = h->h_selected;
                while (tail && tail->f_selected) tail = tail->f_selected;
                o->star_position = tail;
                continue;
            }
            // One token of lookahead tells "name = expression" from an expression that starts with
            // a name. In the second case the name is already consumed, so it is handed on as a
            // string.
            int32_t n = qc_next();
            if (qc_kw(n) == KW_EQ) {
                // After a bad name the expression is still read, which keeps the tokens in step.
                // The name is dropped and the item goes on as an unnamed one.
                if (word.find('.') != std::string::npos) qc_error(21108);
                else if (!check_name_valid(word.c_str())) syntax_error(39);
                else named = make_field(word, nullptr, true);
                chain = qc_value();
            } else {
                qc_pushback();
                chain = qc_value_from_name(word);
            }
        } else if (t > TOK_RAW && t != TOK_EOF && qc_peek_code() != TOK_EOF && qc_kw(qc_peek_code()) == KW_EQ) {
            // A reserved word cannot name a calculated column.
            syntax_error(39);
            // Passes over the '=' and the expression, so that the loop resumes at the next item
            // and not in the middle of this one.
            qc_next();
            qc_value();
            continue;
        } else if (t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME || qc_kw(t) == KW_LPAREN ||
                   qc_kw(t) == KW_MINUS || qc_kw(t) == KW_INPUT || (t & KWC_VALUE)) {
            // qc_value reads its own first token, so the one used to choose this branch goes back.
            qc_pushback();
            chain = qc_value();
        } else if (qc_kw(t) == KW_SET) {
            qc_error(21107);
            continue;

        } else {
            syntax_error(13);
            continue;
        }
        if (!chain) continue;
        // A chain of a single field without a name is that field's own column. The select list is
        // linked through the field (f_selected), so a field can stand in it once and a repeat is
        // an error. With a name in front, the same field becomes a calculated column.
        if (!named && chain->type == QOP_FIELD && !chain->next && !chain->extra) {
            query_field* f = static_cast<query_field*>(chain->operand);
            if (field_selected(f)) qc_error(21109, f->f_name);
            else select_column(f);
            continue;
        }
        if (qc.type.mixed) syntax_error(23);
        // A whole array is allowed as a plain column, which has been dealt with above, but not
        // inside a calculated one.
        if (qc.entire_array_used) qc_error(21110);
        query_field* f = named ? named : new_calc_field(h, nullptr);
        f->expression = chain;
        if (!chain->next && (chain->type == QOP_LITERAL || chain->type == QOP_INPUT)) f->f_flags |= QF_LITERAL;
        // qc.type describes the expression read last, so it must be used before another one is
        // read.
        size_calculated(f, qc.type);
        if (qc.item_is_aggregate) f->f_flags |= QF_FROM_AGGREGATES;
        select_column(f);
    }
    qc.in_select_list = false;
    qc.entire_array_allowed = false;
    qc_pushback();
}

// Reads the objects and pushes back the token that ends the list. A missing FROM is reported and
// its token returned, so the clauses after it are still compiled.
void from_list() {
    int32_t t = qc_next();
    if (qc_kw(t) != KW_FROM) {
        qc_error(21118);
        qc_pushback();
        return;
    }
    for (;;) {
        t = qc_next();
        // The right parenthesis closes a subquery. A list statement may follow the FROM list
        // without any clause between them.
        if (qc_is_clause_word(t) || qc_kw(t) == KW_RPAREN || is_list_statement(t)) break;
        bool optional = false;
        if (qc_kw(t) == KW_OPTIONAL || qc_kw(t) == KW_OUTER) {
            optional = true;
            t = qc_next();
        }
        if (t != TOK_NAME) {
            syntax_error(11);
            continue;
        }
        std::string query_name = qc.tok.text, dict_name = qc.tok.text;
        t = qc_next();
        // "a = b" declares the dictionary object b under the query name a; without '=' one name
        // serves as both. Either way t then holds the token after the entry.
        if (qc_kw(t) == KW_EQ) {
            t = qc_next();
            dict_name = qc.tok.text;
            t = qc_next();
        }
        query_object* o = declare_object(query_name, dict_name);
        if (optional) o->o_flags |= QO_OPTIONAL;
        // ON INDEX forces a key, given by its number or by the names of its fields. The keys are
        // loaded before the search because both forms look through o->keys.
        if (qc_kw(t) == KW_ON) {
            t = qc_next();
            if (qc_kw(t) != KW_INDEX) {
                syntax_error(0);
                continue;
            }
            t = qc_next();
            if (t == TOK_NUMBER) {
                // The number must be whole and at least 1; the low five bits of the size are where
                // the decimals are kept.
                if ((qc.tok.size & 0x1F) || qc.tok.value < 1) syntax_error(10);
                load_keys(o);
                bool found = false;
                for (key_node* k = o->keys; k; k = k->next) found |= k->key_number == static_cast<int>(qc.tok.value);
                if (!found) syntax_error(14);
                else o->forced_key = static_cast<int16_t>(qc.tok.value);
            } else {
                std::vector<std::string> names;
                while (t == TOK_NAME) {
                    names.push_back(qc.tok.text);
                    t = qc_next();
                }
                // The token that ended the names belongs to whatever follows. The number form
                // reads no further than its number and has nothing to return.
                qc_pushback();
                load_keys(o);
                int match = 0;
                if (names.size() <= 8)
                    for (key_node* k = o->keys; k && !match; k = k->next) {
                        size_t i = 0;
                        key_part* p = k->parts;
                        // The names must cover the whole key in key order. For a key of a and b,
                        // "a b" matches, while "a" leaves a part over and "b a" fails at once.
                        // More than eight names match no key.
                        for (; p && i < names.size() && same_name(p->field->f_name, names[i]); p = p->next) ++i;
                        if (!p && i == names.size()) match = k->key_number;
                    }
                if (!match) syntax_error(14);
                else o->forced_key = static_cast<int16_t>(match);
            }
            // One forced key on any object marks the whole query.
            if (o->forced_key) qc.current->h_flags |= QH_FORCED_ORDER;
            continue;
        }
        // Without ON, the token read ahead starts the next entry or ends the list.
        qc_pushback();
    }
    qc_pushback();
}

// Serves the main query, subqueries and the SELECT of an INSERT. WHEN, GROUP, HAVING and ORDER may
// come in any order, and the token that ends the statement is pushed back for the caller.
void select_statement(bool subquery) {
    query_header* h = qc.current;
    h->h_flags |= QH_SELECT;
    select_list();
    if (qc_kw(qc_next()) == KW_INTO) {
        qc_error(21104);
        qc_skip_clause();
    } else {
        qc_pushback();
    }
    from_list();
    uint32_t seen = 0;
    for (;;) {
        int32_t t = qc_next();
        if (!qc_is_clause_word(t) || t == TOK_EOF || qc_kw(t) == KW_FORMAT) {
            qc_pushback();
            break;
        }
        int kw = qc_kw(t);
        // Each clause has its own bit, so a repeat shows in seen. After WHEN and ORDER seen is 9,
        // and a second WHEN finds 9 & 1 set. The repeat is reported but still read, which keeps
        // the tokens in step.
        uint32_t bit = kw == KW_WHEN ? 1 : kw == KW_GROUP ? 2 : kw == KW_HAVING ? 4 : kw == KW_ORDER ? 8 : 0;
        if (kw == KW_INTO) {
            qc_error(21104);
            qc_skip_clause();
            continue;
        }
        if (!bit) {
            // Inside a subquery, a clause word not handled here ends it and is left to the
            // enclosing statement.
            if (subquery) {
                qc_pushback();
                break;
            }
            syntax_error(1);
            if (kw == KW_UNION) {
                // The union's parts run up to FORMAT, ORDER or the end.
                for (t = qc_next(); t != TOK_EOF && qc_kw(t) != KW_FORMAT && qc_kw(t) != KW_ORDER; t = qc_next()) {
                }
                qc_pushback();
            } else {
                qc_skip_clause();
            }
            continue;
        }
        if (seen & bit) syntax_error(41);
        seen |= bit;
        if (kw == KW_WHEN) {
            h->where = qc_condition();
        } else if (kw == KW_HAVING) {
            // Set just while the HAVING condition is read, so that qc_condition can tell it from a
            // WHEN.
            qc.in_having = true;
            h->having = qc_condition();
            qc.in_having = false;
        } else {
            if (qc_kw(qc_next()) != KW_BY) qc_pushback();
            // An ORDER clause is refused in a subquery and in the SELECT of an INSERT. The second
            // case relies on insert_statement setting QH_INSERT before it calls here.
            if (kw == KW_ORDER && (subquery || (h->h_flags & QH_INSERT))) {
                syntax_error(5);
                qc_skip_clause();
                continue;
            }
            clause_words_until(kw == KW_GROUP ? &h->group_list : &h->order_list, kw == KW_GROUP);
        }
    }
    // An ORDER list must follow the GROUP list field by field and may be shorter. With GROUP BY a
    // b, ORDER BY a passes, while ORDER BY b or ORDER BY a b c fails. Without ORDER, the group
    // fields become the order.
    if (h->group_list) {
        if (h->order_list) {
            field_list* g = h->group_list;
            for (field_list* o = h->order_list; o; o = o->fl_next, g = g ? g->fl_next : nullptr)
                if (!g || g->fl_field != o->fl_field) {
                    qc_error(21105);
                    break;
                }
        } else {
            for (field_list* g = h->group_list; g; g = g->fl_next) new_field_list(&h->order_list, g->fl_field);
        }
    }
}

// Writes to qc.main, not to the current query, since the format belongs to the whole run. Every
// format but LST and RPT must be followed by the end of the source.
void format_clause() {
    int32_t t = qc_next();
    if (qc_kw(t) == 0x7D /* IS, ARE */) t = qc_next();
    int kw = qc_kw(t);
    query_header* h = qc.main;
    if (kw == KW_LST || kw == KW_RPT) {
        h->format = kw == KW_LST ? QFMT_LST : QFMT_RPT;
        return;  // the rest belongs to the formatter
    }
    if (kw == KW_LOTUS || kw == KW_CSV || kw == KW_EXTERNAL) {
        h->format = kw == KW_EXTERNAL ? QFMT_EXTERNAL : QFMT_LOTUS;
    } else if (kw == KW_EXCEL) {
        h->format = QFMT_EXCEL;
        t = qc_next();
        if (t == TOK_ALPHA) {
            // The workbook name is optional and limited to 198 characters. Without one, the end
            // token goes back for the check at the bottom.
            h->excel_book = query_strsave(cut(qc.tok.text, 198).c_str());
        } else if (t != TOK_EOF) {
            qc_error(21140);
            return;
        }
        else qc_pushback();
    } else {
        qc_error(21096, qc.tok.text.c_str());
        return;
    }
    if (qc_next() != TOK_EOF) qc_error(21095, qc.tok.text.c_str());
}

// The object a changing statement names, after its optional word (from, into; 0: none): the
// statement's flag is set, and null after the syntax error of a missing name.
query_object* statement_object(uint16_t flag, int word) {
    // Set before the name is read, so the kind of statement is known even when the name is
    // missing.
    qc.current->h_flags |= flag;
    int32_t t = qc_next();
    if (word != 0 && qc_kw(t) == word) t = qc_next();
    if (t != TOK_NAME) {
        syntax_error(11);
        return nullptr;
    }
    return declare_object(qc.tok.text, qc.tok.text);
}

// Builds one QOP_ASSIGN per assignment, in source order: operand is the field, second the value
// and extra the subscript. The chain goes to h->set once the list has ended.
void update_statement() {
    query_header* h = qc.current;
    if (!statement_object(QH_UPDATE, 0)) return;
    if (qc_kw(qc_next()) != KW_SET) qc_pushback();
    query_op* first = nullptr;
    query_op** tail = &first;
    for (;;) {
        int32_t t = qc_next();
        if (qc_is_clause_word(t) || t == TOK_EOF) break;
        if (t != TOK_NAME) {
            syntax_error(13);
            // Leaves the next clause word unread, so the following turn of the loop ends the list.
            qc_skip_clause();
            continue;
        }
        std::string name = qc.tok.text;
        query_field* f = make_field(name, nullptr, false);
        bool failed = false;
        query_op* subscript = f ? qc_subscript(f, &failed) : nullptr;
        if (failed) continue;
        if (qc_kw(qc_next()) != KW_EQ) {
            syntax_error(1);
            qc_skip_clause();
            continue;
        }
        query_op* value = qc_value();
        // The value is read even when the field is unknown, which keeps the tokens in step, but no
        // assignment is built.
        if (!f || !value) continue;
        // Numbers, dates and times count as one kind here; the check separates them from text and
        // nothing finer.
        bool numeric_target = f->type == 'N' || f->type == 'D' || f->type == 'T';
        if (numeric_target != (qc.type.alpha == 0 && qc.type.letter != 'A')) syntax_error(23);
        query_op* op = new_query_op(QOP_ASSIGN);
        op->operand = f;
        op->second = value;
        op->extra = subscript;
        *tail = op;
        tail = &op->next;
    }
    h->set = first;
    // The word that ended the assignments may be the WHEN itself, so it is returned and read
    // again.
    qc_pushback();
    if (qc_kw(qc_next()) == KW_WHEN) h->where = qc_condition();
    else qc_pushback();
}

void delete_statement() {
    query_header* h = qc.current;
    if (!statement_object(QH_DELETE, KW_FROM)) return;
    if (qc_kw(qc_next()) == KW_WHEN) h->where = qc_condition();
    else qc_pushback();
}

// Reads the target, an optional column list in parentheses and then a SELECT whose columns pair
// with the targets by position. The target is taken off the query before the SELECT is read.
void insert_statement() {
    query_header* h = qc.current;
    query_object* target = statement_object(QH_INSERT, KW_INTO);
    if (!target) return;
    target->o_flags |= QO_ALL_FIELDS;
    // The object's fields and keys first: the targets take their record offsets.
    if (target->dict_entry >= 0) {
        load_all_fields(target, false);
        load_keys(target);
    }
    std::vector<query_field*> targets;
    int32_t t = qc_next();
    if (qc_kw(t) == KW_LPAREN) {
        for (t = qc_next(); t == TOK_NAME; t = qc_next()) {
            query_field* f = make_field(qc.tok.text, target, false);
            if (!f) continue;
            if (qc_kw(qc_peek_code()) == KW_LBRACKET) {
                // One element of an array: a copy of the field describing that element.
                qc_next();
                int32_t n = qc_next();
                if (f->occurs <= 1) syntax_error(76);
                else if (n != TOK_NUMBER || (qc.tok.size & 0x041F) || qc.tok.value < 1 || qc.tok.value > f->occurs)
                    qc_error(21101);
                else {
                    // A copy is needed because the original still describes the whole array in the
                    // target's field chain. Its links are reset so that it does not point into the
                    // original's lists. With offset 20 and elements of 4 bytes, element 3 lies at
                    // 20 + 2 * 4 = 28.
                    query_field* element = new_query_field(nullptr, f->f_name);
                    *element = *f;
                    element->f_next = nullptr;
                    element->f_join = element;
                    element->f_fldobj = QF_UNLINKED;
                    element->record_offset = static_cast<int16_t>(f->record_offset + (static_cast<int>(qc.tok.value) - 1) * f->element_length);
                    element->occurs = 1;
                    f = element;
                }
                while (n != TOK_EOF && qc_kw(n) != KW_RBRACKET && qc_kw(n) != KW_RPAREN) n = qc_next();
                // When the ']' is missing, the skip stops at the ')', which is returned so that it
                // still closes the column list.
                if (qc_kw(n) == KW_RPAREN) qc_pushback();
            }
            targets.push_back(f);
        }
        if (qc_kw(t) != KW_RPAREN) qc_error(21102);
        t = qc_next();
    } else {
        target->o_flags |= QO_STAR;
    }
    if (targets.empty())
        for (query_field* f = target->field_chain; f; f = f->f_fldobj) targets.push_back(f);
    // The target leaves the FROM list; the targets move to their own list.
    h->target = target;
    h->h_objects = nullptr;
    h->object_count = 0;
    h->h_fields = nullptr;
    query_field** tail = &h->targets;
    // The targets are chained through f_selected as well, but from h->targets, apart from the
    // SELECT's own columns.
    for (query_field* f : targets) {
        f->f_flags |= QF_NEEDED;
        *tail = f;
        tail = &f->f_selected;
    }
    *tail = nullptr;
    if (qc_kw(t) == KW_VALUE) {
        qc_error(21103);
        qc_skip_to_end();
        return;
    }
    if (qc_kw(t) != KW_SELECT) {
        syntax_error(0);
        return;
    }
    select_statement(false);
    // Targets and output columns pair in order.
    query_field* c = h->h_selected;
    // Each pair must agree on text or not text and on the number of array elements. A leftover on
    // either side is an error: with 3 targets and 2 columns, c is null but i is 2.
    size_t i = 0;
    for (; c && i < targets.size(); c = c->f_selected, ++i) {
        bool tn = targets[i]->type != 'A', cn = c->type != 'A';
        if (tn != cn) qc_error(21098, targets[i]->f_name);
        else if (targets[i]->occurs != c->occurs) qc_error(21099, targets[i]->f_name);
    }
    if (c || i != targets.size()) qc_error(21100);
}

}  // namespace query_compile
