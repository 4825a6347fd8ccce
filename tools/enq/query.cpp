// The query statement parser: leading comments, one SELECT, UPDATE, INSERT or DELETE with its
// clauses, and the output-format clause.
#include <cctype>

#include "tools/enq/names.h"
#include "tools/enq/parser.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"

namespace {

// Builds the record lists of a query_def while reading tokens: parse_query picks the parser for
// the statement, then handles the format clause, the UNION parts and the fields asked for with a
// star. parse_select also serves INSERT and the UNION parts, and in_subquery, in_insert_select and
// single_object change what is recorded. Field names are resolved against q.fields, where the
// occurrences of a repeated field must stay adjacent and in order. Errors are reported and the
// statement skipped; parse_query looks at q.error_flag between its stages.
bool generated_name(const std::string& n) { return !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])); }

// The alias wins when both are set; the result is empty for a field written without a prefix.
std::string prefix_of(const sel_field* f) { return f->alias.empty() ? f->object : f->alias; }

}  // namespace

// --- model helpers ---------------------------------------------------------------------------

sel_field* enq_parser::find_enq_field(const std::string& word, bool quiet) {
    std::string prefix, name = word;
    // Split at the first dot: o.qty gives prefix o and name qty, while a word without a dot leaves
    // the prefix empty.
    size_t dot = word.find('.');
    if (dot != std::string::npos) {
        prefix = word.substr(0, dot);
        name = word.substr(dot + 1);
    }
    // The first match wins. Since occurrences are appended in order, a repeated field is found at
    // occurrence 1, which is where the subscript code starts counting.
    for (sel_field* f = q.fields; f; f = f->next)
        if (f->name == name && (prefix.empty() || f->alias == prefix)) return f;
    if (!quiet) parse_error(EM_NOT_IN_SELECT, word);
    return nullptr;
}

// A field reference with an optional literal subscript "[n]" choosing occurrence n; null (after
// a message) when the field is not in the select list or the subscript is not usable.
sel_field* enq_parser::ref_with_subscript(const std::string& name, bool quiet) {
    sel_field* f = find_enq_field(name, quiet);
    if (!f) return nullptr;
    // Finding out whether a subscript follows costs one token of lookahead. Callers that need a
    // special scanner mode for the token behind the name must set it before calling.
    if (!is_kw(next(), KW_LBRACKET)) {
        sc.push_back();
        return f;
    }
    int32_t c = next();
    bool literal = c == TOK_NUMBER && (sc.token_size & 0x041F) == 0;
    int n = literal ? static_cast<int>(sc.token_value) : 0;
    if (!is_kw(next(), KW_RBRACKET) || !literal) return nullptr;
    if (n < 1 || n > f->occurs) {
        syntax_error(10);
        return nullptr;
    }
    // Each step goes to the neighbouring occurrence, so [3] takes two steps from the first record.
    for (int i = 1; i < n && f->next; ++i) f = f->next;
    return f;
}

field_ref* enq_parser::new_ref(sel_field* f) {
    field_ref* r = q.reg.make<field_ref>();
    r->field = f;
    return r;
}

// Returns the first occurrence of a field, reusing a record that fits or creating one per
// occurrence. It is used for fields named in the statement and for those expanded from the
// dictionary, so a field reached both ways is not listed twice.
sel_field* enq_parser::add_sel_field(const std::string& name, const std::string& prefix, bool prefix_is_object,
                                     uint16_t flags, int dict_index) {
    sel_field* found = nullptr;
    for (sel_field* f = q.fields; f; f = f->next) {
        // INSERT targets are passed over, so a selected field of the same name gets its own
        // record. Later occurrences are passed over too, so a match is the start of its group.
        if ((f->flags & SF_TARGET) || f->occurrence != 1 || f->name != name) continue;
        // A field already selected under another prefix is a different selection: a.id and b.id
        // get two records, while a second a.id finds the first. A record not yet selected is taken
        // over whatever its prefix.
        if ((f->flags & SF_SELECTED) && prefix_of(f) != prefix) continue;
        found = f;
        break;
    }
    if (found) {
        sel_field* f = found;
        // Flags and prefix go to the whole group of occurrences, not just the record returned.
        for (int i = 0; i < found->occurs && f; ++i, f = f->next) {
            f->flags |= flags;
            if (!prefix.empty()) (prefix_is_object ? f->object : f->alias) = prefix;
        }
        return found;
    }
    enq_field_info info;
    // Without a dictionary, or for a field it does not know, the record still gets made, with one
    // occurrence, a blank type, size 0 and width 1.
    bool known = dict && dict->field(dict_index, name.c_str(), &info);
    int occurs = known && info.occurs > 1 ? info.occurs : 1;
    sel_field* first = nullptr;
    // A field with occurs 3 becomes three adjacent records numbered 1 to 3, each holding occurs 3.
    // Nothing may be put between them, because subscripts are resolved by following next.
    for (int i = 1; i <= occurs; ++i) {
        sel_field* f = q.reg.make<sel_field>();
        f->name = name;
        if (!prefix.empty()) (prefix_is_object ? f->object : f->alias) = prefix;
        f->occurs = occurs;
        f->occurrence = i;
        f->type = known ? info.type : ' ';
        f->size = known ? info.size : 0;
        f->width = known ? enq_field_width(info.size, info.type) : 1;
        f->flags = flags;
        list_append(q.fields, f);
        if (!first) first = f;
    }
    return first;
}

from_obj* enq_parser::add_from_obj(const std::string& name, const std::string& alias) {
    // UPDATE, DELETE and the target of an INSERT have a single object: the one entry is created
    // once, and a later call overwrites its name.
    if (single_object || (q.query_flags & (QF_UPDATE | QF_DELETE))) {
        if (!q.objects) q.objects = q.reg.make<from_obj>();
        q.objects->name = name;
        q.objects->flags |= FO_REFERENCED;
        return q.objects;
    }
    from_obj* o = q.objects;
    // The target of an INSERT is not one of its SELECT's objects.
    if (in_insert_select && o) o = o->next;
    for (; o; o = o->next) {
        // Without an alias, either the reference name or the object behind it may match; with one,
        // both have to. The same object under two aliases therefore gets two entries.
        bool hit = alias.empty() ? (o->name == name || o->object == name) : (o->object == name && o->name == alias);
        if (hit) break;
    }
    if (!o) {
        o = q.reg.make<from_obj>();
        // Object orders with alias o is stored as name o and object orders; without an alias the
        // object member stays empty, which other code here reads as "name is the object".
        if (alias.empty()) {
            o->name = name;
        } else {
            o->name = alias;
            o->object = name;
        }
        list_append(q.objects, o);
    }
    o->flags |= FO_REFERENCED;
    return o;
}

// Adds a record for each dictionary field of one FROM entry. Without a dictionary, or for an
// object it does not know, it returns without a message, so a caller that needs one has to report
// it.
void enq_parser::add_object_fields(from_obj* o, uint16_t flags) {
    if (!dict) return;
    std::string object = o->object.empty() ? o->name : o->object;
    int d = dict->object_dict(object.c_str());
    if (d < 0) return;
    std::vector<std::string> names;
    // A result of -2 is thrown as a fatal error instead of being reported, which ends the parse at
    // once.
    if (dict->object_fields(d, object.c_str(), &names) == -2) throw enq_fatal(EM_RECORD_CORRUPT, object);
    // Fields asked for with a prefix (".*") keep it, so that the writer names them as asked.
    bool qualify = (o->flags & FO_ALL_FIELDS) != 0;
    // The prefix is the entry's reference name; it is stored as an object name when no alias
    // stands before the object, and as an alias otherwise.
    for (const std::string& n : names)
        add_sel_field(n, qualify ? o->name : std::string(), qualify && o->object.empty(), flags, d);
}

// Every field of the FROM entries whose fields were asked for with "*" or a prefix and ".*".
void enq_parser::expand_all_fields() {
    for (from_obj* o = q.objects; o; o = o->next) {
        // The first entry of an INSERT is its target, whose fields parse_insert has already added.
        if ((q.query_flags & QF_INSERT) && o == q.objects) continue;
        if (!((q.query_flags & QF_ALL_FIELDS) || (o->flags & FO_ALL_FIELDS))) continue;
        std::string object = o->object.empty() ? o->name : o->object;
        if (dict && dict->object_dict(object.c_str()) < 0) {
            // Nothing could stand for the request: refuse to go on rather than lose it.
            sc.report(true, 15, object);
        }
        add_object_fields(o, SF_SELECTED);
        // Cleared only now, because add_object_fields reads the flag to decide whether the fields
        // keep their prefix.
        o->flags &= static_cast<uint16_t>(~FO_ALL_FIELDS);
    }
}

// --- the query -------------------------------------------------------------------------------

int enq_parser::parse_query(bool unions) {
    q.unions = union_text{};
    sc.stop_class = STOP_CLAUSE;
    func_class = FUNC_QUERY;
    q.calc_name_count = 0;
    int32_t c;
    for (;;) {
        // Comments in front of the statement are kept with their source lines; the first other
        // token ends the loop and is the statement keyword tested below.
        c = next();
        if (c != ET_COMMENT) break;
        text_line* t = q.reg.make<text_line>();
        t->text = sc.token;
        t->line = sc.line_no;
        list_append(q.comments, t);
    }
    if (c == TOK_EOF) return 0;
    int k = tok();
    bool keyword = c > ET_COMMENT;
    if (keyword && k == KW_DELETE) {
        sc.consume();
        parse_delete();
    } else if (keyword && k == KW_INSERT) {
        sc.consume();
        parse_insert();
    } else if (keyword && k == KW_SELECT) {
        sc.consume();
        q.query_flags |= QF_SELECT;
        parse_select();
    } else if (keyword && k == KW_UPDATE) {
        sc.consume();
        parse_update();
    } else {
        parse_error(EM_STATEMENT_REQUIRED, sc.token);
    }
    // After an error the position in the source means little, so the format clause is not tried.
    if (q.error_flag) return 1;
    // UPDATE, INSERT and DELETE have no output format, so for them anything left over is an error.
    if (!(q.query_flags & QF_SELECT)) {
        if (next() != TOK_EOF) parse_error(EM_TEXT_AFTER_QUERY, sc.token);
        return 1;
    }
    c = next();
    if (is_kw(c, KW_FORMAT)) {
        sc.consume();
        c = next();
        if (is_kw(c, KW_ARE)) c = next();
        k = tok();
        bool kw = c > ET_COMMENT && c != TOK_EOF;
        if (kw && k == KW_EXCEL) {
            q.excel_format = true;
            // The file name is optional and has to be a quoted literal; another token is left for
            // whoever reads next.
            if (next() == TOK_ALPHA) q.excel_file = sc.token;
            else sc.push_back();
        } else if (kw && (k == KW_LOTUS || k == KW_LST || k == KW_EXTERNAL)) {
            // KW_LST sets no flag, as the list format is what a definition without flags has.
            if (k == KW_LOTUS) q.list_flags |= LF_LOTUS;
            if (k == KW_EXTERNAL) q.list_flags |= LF_EXTERNAL;
            if (next() == ET_COMMENT) parse_error(EM_COMMENTS_AT_START, sc.token);
            else sc.push_back();
        } else if (kw && k == KW_RPT) {
            q.rpt_format = true;
        } else {
            parse_error(EM_UNKNOWN_FORMAT, sc.token);
        }
    } else if (c == TOK_EOF) {
    } else if (c > ET_COMMENT && (static_cast<uint32_t>(c) & STOP_LIST)) {
        sc.push_back();  // a list-format statement: the list format is implied
    } else {
        parse_error(EM_TEXT_AFTER_QUERY, sc.token);
    }
    if (q.error_flag) return 1;
    // Runs only when the main query is free of errors, as its parts are parsed in full again.
    if (unions && q.unions.present) check_unions();
    // Left to the end, since a star in the select list comes before the FROM entries it stands
    // for.
    expand_all_fields();
    return 1;
}

// Reads one SELECT from behind its keyword. After the select list and FROM, the clauses may come
// in any order; the first token that begins none of them ends the method and is left for the
// caller.
bool enq_parser::parse_select() {
    int32_t c = next();
    if (is_kw(c, KW_DISTINCT)) {
        if (!in_subquery) q.query_flags |= QF_DISTINCT;
    } else {
        sc.push_back();
    }
    if (!select_list()) return false;
    if (!from_list()) return false;
    for (;;) {
        c = next();
        int k = tok();
        bool kw = c > ET_COMMENT && c != TOK_EOF;
        if (kw && (k == KW_WHEN || k == KW_HAVING)) {
            sc.consume();
            text_line** list = k == KW_WHEN ? &q.where_lines : &q.having_lines;
            if (!in_subquery) *list = nullptr;  // a repeated clause replaces the earlier one
            // Clause text is collected by pointing text_list at the clause's list. Outside a
            // sub-query the previous target and its token count are put back afterwards.
            text_line** saved = text_list;
            long saved_last = last_text_token;
            text_begin(list);
            int r = parse_expr_start(0);
            if (!in_subquery) text_list = saved, last_text_token = saved_last;
            if (r) sc.skip_statement();
        } else if (kw && k == KW_GROUP) {
            sc.consume();
            if (!is_kw(next(), KW_BY)) sc.push_back();
            // In a sub-query the grouping names are passed over without being looked up, since its
            // fields are not recorded in q.fields.
            if (in_subquery) {
                while (next() == TOK_NAME) {
                }
                sc.push_back();
            } else {
                // Emptied first, so a repeated clause replaces the earlier one even if its own
                // list turns out faulty.
                q.group_by = nullptr;
                field_list(q.group_by, false);
            }
        } else if (kw && k == KW_ORDER) {
            sc.consume();
            if (in_subquery) {
                syntax_error(5);
                sc.skip_statement();
            } else {
                sort_list(false);
            }
        } else if (kw && k == KW_UNION && !in_subquery) {
            sc.consume();
            // Returns at KW_ORDER, which this loop then reads as the order of the whole query, or
            // at KW_FORMAT, which is left to parse_query.
            collect_union();
        } else if (c == ET_COMMENT) {
            parse_error(EM_COMMENTS_AT_START, sc.token);
        } else {
            // A stop keyword is delivered again until it is consumed, so only other tokens need
            // pushing back.
            if (!is_stop(c)) sc.push_back();
            return true;
        }
    }
}

bool enq_parser::select_list() {
    int32_t c = next();
    if (is_kw(c, KW_MUL)) {
        if (!in_subquery) q.query_flags |= QF_ALL_FIELDS;
        c = next();
        // A star has to stand alone: the next token must already be a clause keyword.
        if (!is_stop(c)) {
            parse_error(EM_NO_OTHER_SELECTIONS, sc.token);
            sc.skip_statement();
        }
        return true;
    }
    // A name goes to select_item_named, which sorts out fields, named items and expressions. A
    // token that can begin an expression but is no name opens an unnamed one.
    while (!is_stop(c)) {
        if (c == TOK_NAME) {
            select_item_named(sc.token);
        } else if (c == TOK_ALPHA || c == TOK_NUMBER || is_kw(c, KW_LPAREN) ||
                   (c > ET_COMMENT && c != TOK_EOF && (static_cast<uint32_t>(c) & func_class))) {
            sc.push_back();
            sel_field* f = nullptr;
            // In a sub-query the expression is parsed without a record, so it leaves no field in
            // the definition.
            if (!in_subquery) {
                f = q.reg.make<sel_field>();
                // Unnamed expressions are numbered in select order, the first "1" and the second
                // "2"; later statements can refer to them by that number.
                f->name = std::to_string(++q.calc_name_count);
                f->flags = SF_SELECTED;
                list_append(q.fields, f);
            }
            read_into_record(f);
        } else {
            syntax_error(13);
            sc.skip_statement();
            // True despite the error, so that parse_select goes on to read the FROM clause.
            return true;
        }
        c = next();
    }
    return true;
}

// Reads an expression into a calculation or input record (null inside a sub-query).
void enq_parser::read_into_record(sel_field* f) {
    text_line* list = nullptr;
    text_line** saved = text_list;
    // The text is collected in a local list and reaches the record only after a successful parse;
    // the outer target is restored even when the parse fails.
    if (f) text_begin(&list);
    int r = parse_expr_start(1);
    if (f) text_list = saved;
    if (r) {
        sc.skip_statement();
        return;
    }
    // The sub-query case ends here, as there is no record to fill.
    if (!f) return;
    // Only a named item is an input field: an unnamed expression keeps its text, input and all.
    if (bk.had_input && !generated_name(f->name)) {
        f->prompt = bk.input_prompt;
        f->help = bk.input_help;
        f->expr = nullptr;  // the collected text is dropped; its records go with the definition
    } else {
        f->expr = list;
    }
    f->type = bk.result_type;
    f->justify = bk.input_justify;
    f->case_flags = bk.input_case;
    // With 6 digits, 2 decimals and two operands, digits is 7 and the size word 0x2400 + 224 + 2 =
    // 0x24E2. The total is held to 18: 15 digits and 4 decimals would make 16 + 4, so digits drops
    // to 14 and the decimals are kept.
    if (bk.int_digits || bk.decimals) {
        int digits = bk.int_digits + (bk.operand_count > 1 ? 1 : 0);
        if (digits + bk.decimals > 18) digits = 18 - bk.decimals;
        f->size = static_cast<uint16_t>(0x2400 + 32 * digits + bk.decimals);
    } else {
        // For text the size word is just the width, at least 1 so that the field does not vanish.
        f->size = static_cast<uint16_t>(bk.alpha_width > 0 ? bk.alpha_width : 1);
    }
    // Computed last, as it depends on both the size and the type set above.
    f->width = enq_field_width(f->size, f->type);
}

// Decides what a select item that begins with a name is: every field of an object, a named
// expression, a plain field, or an unnamed expression that merely starts with a field. The word is
// passed by value because the scanner moves on while it is still needed.
bool enq_parser::select_item_named(std::string word) {
    std::string prefix, name = word;
    size_t dot = word.find('.');
    if (dot != std::string::npos) {
        prefix = word.substr(0, dot);
        name = word.substr(dot + 1);
    }
    // Names that begin with a digit are those of unnamed expressions.
    if ((dot != std::string::npos && (prefix.empty() || name.empty())) || generated_name(name)) {
        syntax_error(13);
        sc.skip_statement();
        return false;
    }
    // Items of a sub-query are parsed for their syntax and text alone; no field records come of
    // them.
    if (in_subquery) {
        if (is_kw(next(), KW_EQ)) {
            read_into_record(nullptr);
        } else {
            sc.push_back();
            if (parse_expr_from_name(word, nullptr)) sc.skip_statement();
        }
        return true;
    }
    if (!prefix.empty() && name == "*") {
        // The entry is made before FROM has been read. from_list finds it again by its reference
        // name and adds the object behind it, and expand_all_fields later acts on the flag.
        add_from_obj(prefix, "")->flags |= FO_ALL_FIELDS;
        return true;
    }
    int dict_index = -1;
    bool prefix_is_object = false;
    // A prefix that the dictionary knows is taken as an object name, any other as a reference name
    // that FROM should explain.
    if (!prefix.empty() && dict) {
        int d = dict->object_dict(prefix.c_str());
        if (d >= 0) {
            dict_index = d;
            prefix_is_object = true;
        }
    }
    if (is_kw(next(), KW_EQ)) {
        // The word before the equals sign is a new name, not an existing field, so a prefix makes
        // no sense there.
        if (!prefix.empty()) {
            parse_error(EM_PREFIX_NOT_ALLOWED, word);
            sc.skip_statement();
            return false;
        }
        // The check also folds the name to lower case in place, so the record below gets the
        // folded form.
        if (enq_check_name(name) != 0) {
            sc.report(true, 39, name);
            sc.skip_statement();
            return false;
        }
        sel_field* f = q.reg.make<sel_field>();
        f->name = name;
        f->flags = SF_SELECTED;
        list_append(q.fields, f);
        read_into_record(f);
        return true;
    }
    sc.push_back();
    text_line* list = nullptr;
    text_line** saved = text_list;
    // Whether this is a plain field shows only after parsing, so the text is collected in any case
    // and left unused for a plain field.
    text_begin(&list);
    int subscript = 0;
    int r = parse_expr_from_name(word, &subscript);
    text_list = saved;
    if (r) {
        sc.skip_statement();
        return false;
    }
    // One operand without a subscript is a field: price becomes a field record, while price * qty
    // and price[2] become unnamed calculations.
    if (bk.operand_count == 1 && subscript == 0) {
        add_sel_field(name, prefix, prefix_is_object, name == "*" ? 0 : SF_SELECTED, dict_index);
        return true;
    }
    sel_field* f = q.reg.make<sel_field>();
    f->name = std::to_string(++q.calc_name_count);
    f->flags = SF_SELECTED;
    f->expr = list;
    f->type = bk.result_type;
    if (bk.int_digits || bk.decimals) {
        // Here the extra digit is added whatever the number of operands, so a subscripted field of
        // 5 digits and 2 decimals gets 0x2400 + 192 + 2 = 0x24C2.
        int digits = bk.int_digits + 1;
        if (digits + bk.decimals > 18) digits = 18 - bk.decimals;
        f->size = static_cast<uint16_t>(0x2400 + 32 * digits + bk.decimals);
    } else {
        f->size = static_cast<uint16_t>(bk.alpha_width > 0 ? bk.alpha_width : 1);
    }
    f->width = enq_field_width(f->size, f->type);
    list_append(q.fields, f);
    return true;
}

bool enq_parser::from_list() {
    int32_t c = next();
    if (!is_kw(c, KW_FROM)) {
        parse_error(EM_FROM_EXPECTED, sc.token);
        sc.skip_statement();
        return false;
    }
    sc.consume();
    // Each pass reads one object, and a clause keyword ends the list. In a sub-query the syntax is
    // checked but no entry is made.
    for (;;) {
        c = next();
        if (is_stop(c)) return true;
        bool optional = false;
        // The word applies to the one object that follows it; the flag starts afresh with each
        // pass.
        if (is_kw(c, KW_OPTIONAL) || is_kw(c, KW_OUTER)) {
            optional = true;
            c = next();
        }
        if (c != TOK_NAME) {
            syntax_error(11);
            sc.skip_statement();
            return false;
        }
        // Entered under the first name at once; if an equals sign follows, that name was the
        // alias. From o = orders, the entry is made as o and then gets object orders.
        from_obj* o = in_subquery ? nullptr : add_from_obj(sc.token, "");
        if (is_kw(next(), KW_EQ)) {
            if (next() != TOK_NAME) {
                syntax_error(11);
                sc.skip_statement();
                return false;
            }
            if (o) o->object = sc.token;
        } else {
            sc.push_back();
        }
        if (o && optional) o->flags |= FO_OPTIONAL;
    }
}

bool enq_parser::names_field(int32_t code) const {
    const std::string& t = sc.token;
    // The number 2 names the second unnamed expression; 2.5 is refused because of its point.
    return code == TOK_NAME || (code == TOK_NUMBER && !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])) &&
                               t.find('.') == std::string::npos);
}

bool enq_parser::names_field_or_skip(int32_t code) {
    if (names_field(code)) return true;
    syntax_error(13);
    sc.skip_statement();
    return false;
}

// Reads references until a token that names no field, which is pushed back; an empty list is no
// error. The new references are linked to the caller's list only at the end, so after a bad one an
// appended list stays unchanged and a replaced list becomes empty.
void enq_parser::field_list(field_ref*& list, bool append) {
    field_ref* head = nullptr;
    for (;;) {
        int32_t c = next();
        if (!names_field(c)) {
            sc.push_back();
            break;
        }
        sel_field* f = ref_with_subscript(sc.token);
        if (!f) {
            head = nullptr;
            break;
        }
        list_append(head, new_ref(f));
    }
    if (append) {
        if (head) list_append(list, head);
    } else {
        list = head;
    }
}

// Serves both ORDER BY and the list-format sort. They share q.order_by and LF_ORDERED, so a
// definition can have one of them, once; a second gets syntax error 41.
bool enq_parser::sort_list(bool list_format) {
    if (q.list_flags & LF_ORDERED) {
        syntax_error(41);
        sc.skip_statement();
        return false;
    }
    // Set before any field is read, so a list that fails also counts as the one allowed.
    q.list_flags |= LF_ORDERED;
    int32_t c = next();
    if (!(is_kw(c, KW_ON) || is_kw(c, KW_BY))) sc.push_back();
    for (;;) {
        c = next();
        bool desc = false;
        // The list format puts the word for descending before the field; ORDER BY has it behind,
        // which is why that form is read further down.
        if (list_format && is_kw(c, KW_DESC)) {
            desc = true;
            c = next();
        }
        if (is_stop(c)) return true;
        if (!names_field_or_skip(c)) return false;
        sel_field* f = ref_with_subscript(sc.token);
        if (!f) {
            sc.skip_statement();
            return false;
        }
        if (!list_format) {
            c = next();
            if (is_kw(c, KW_DESC)) {
                desc = true;
            } else if (is_kw(c, KW_ASCEND) || is_kw(c, KW_ASC)) {
                // Ascending order is what a field gets without a word, and writing it out is
                // refused.
                syntax_error(13);
                sc.skip_statement();
                return false;
            } else {
                sc.push_back();
            }
        }
        if (desc) f->flags |= SF_DESCENDING;
        // Appended as each field is read, so fields in front of an error remain in the order list.
        list_append(q.order_by, new_ref(f));
    }
}

// Keeps the tokens of the UNION parts unparsed, further KW_UNION keywords included; check_unions
// takes them apart later.
void enq_parser::collect_union() {
    q.unions.present = true;
    bool first = true;
    for (;;) {
        int32_t c = next();
        if (c == TOK_EOF || is_kw(c, KW_FORMAT) || is_kw(c, KW_ORDER)) return;
        union_token t;
        t.code = c;
        t.text = sc.token;
        // Noting where source lines ended allows the text to be rebuilt with its line structure.
        t.line_end = sc.token_ends_line;
        // first_line is that of the first token other than KW_ALL, as this is the line the part's
        // text starts on when it is rebuilt.
        if (first && !is_kw(c, KW_ALL)) {
            q.unions.first_line = sc.line_no;
            first = false;
        }
        q.unions.tokens.push_back(t);
        // Clause keywords are stored like any other token; without consume() the next call would
        // deliver the same one again.
        sc.consume();
    }
}

bool enq_parser::occurrence_subscript(sel_field*& f) {
    int32_t c = next();
    int n = c == TOK_NUMBER ? static_cast<int>(sc.token_value) : 0;
    // A token that is no number gives n = 0 and so fails the range test, without a check of its
    // own.
    if (!is_kw(next(), KW_RBRACKET) || n < 1 || n > f->occurs) {
        syntax_error(10);
        sc.skip_statement();
        return false;
    }
    for (int i = 1; i < n && f->next; ++i) f = f->next;
    return true;
}

bool enq_parser::parse_update() {
    q.query_flags |= QF_UPDATE;
    if (next() != TOK_NAME) {
        syntax_error(11);
        sc.skip_statement();
        return false;
    }
    add_from_obj(sc.token, "");
    int32_t c = next();
    if (is_kw(c, KW_SET)) c = next();
    for (;;) {
        if (c != TOK_NAME) {
            if (!is_stop(c)) {
                syntax_error(13);
                sc.skip_statement();
            }
            break;
        }
        std::string name = sc.token;
        // Added without flags, because this would mark every occurrence; only the one assigned to
        // is marked as selected below. A field assigned twice finds the same record, and the later
        // expression replaces the earlier.
        sel_field* f = add_sel_field(name, "", false, 0, -1);
        c = next();
        if (is_kw(c, KW_LBRACKET)) {
            if (!occurrence_subscript(f)) return false;
            c = next();
        }
        f->flags |= SF_SELECTED;
        if (!is_kw(c, KW_EQ)) {
            syntax_error(1);
            sc.skip_statement();
            return false;
        }
        // The expression's text, type and size go into the record of the assigned field itself.
        read_into_record(f);
        c = next();
        if (is_stop(c)) break;
    }
    // c still holds the token that ended the assignments, so it is tested here without another
    // read.
    if (is_kw(c, KW_WHEN)) {
        sc.consume();
        text_begin(&q.where_lines);
        if (parse_expr_start(0)) sc.skip_statement();
        text_list = nullptr;
    }
    return true;
}

bool enq_parser::parse_delete() {
    q.query_flags |= QF_DELETE;
    int32_t c = next();
    if (is_kw(c, KW_FROM)) {
        sc.consume();
        c = next();
    }
    if (c != TOK_NAME) {
        syntax_error(11);
        sc.skip_statement();
        return false;
    }
    from_obj* o = add_from_obj(sc.token, "");
    // A DELETE names no fields, so all fields of the object that the dictionary knows are entered
    // as selected.
    add_object_fields(o, SF_SELECTED);
    if (is_kw(next(), KW_WHEN)) {
        sc.consume();
        text_begin(&q.where_lines);
        if (parse_expr_start(0)) sc.skip_statement();
        text_list = nullptr;
    } else {
        sc.push_back();
    }
    return true;
}

bool enq_parser::parse_insert() {
    q.query_flags |= QF_INSERT;
    int32_t c = next();
    if (is_kw(c, KW_INTO)) c = next();
    if (c != TOK_NAME) {
        syntax_error(11);
        sc.skip_statement();
        return false;
    }
    // Makes add_from_obj treat the target as the sole object, so it becomes the first entry; the
    // SELECT's search later starts behind it.
    single_object = true;
    from_obj* target = add_from_obj(sc.token, "");
    single_object = false;
    // The targets must be in q.fields before the SELECT is read, so that its items land behind
    // them and can be split off.
    add_object_fields(target, SF_TARGET);
    c = next();
    if (is_kw(c, KW_LPAREN)) {
        for (;;) {
            c = next();
            if (c != TOK_NAME) break;
            // Looks among the target's own fields and at first occurrences only, from where a
            // subscript can count on.
            sel_field* f = q.fields;
            while (f && !((f->flags & SF_TARGET) && f->occurrence == 1 && f->name == sc.token)) f = f->next;
            if (!f) {
                parse_error(EM_NOT_IN_OBJECT, sc.token);
                sc.skip_statement();
                return false;
            }
            int count = f->occurs;
            if (is_kw(next(), KW_LBRACKET)) {
                if (!occurrence_subscript(f)) return false;
                count = 1;
            } else {
                sc.push_back();
            }
            // A plain name selects every occurrence: with occurs 3 three records are marked, with
            // a subscript [2] just the second.
            for (int i = 0; i < count && f; ++i, f = f->next) f->flags |= SF_SELECTED;
        }
        if (!is_kw(c, KW_RPAREN)) {
            parse_error(EM_EXPECTING_MATCHING, " ) " + sc.token);
            sc.skip_statement();
            return false;
        }
        c = next();
    } else {
        // Without a field list every field of the target receives a value.
        for (sel_field* f = q.fields; f; f = f->next) f->flags |= SF_SELECTED;
    }
    if (is_kw(c, KW_VALUE)) {
        parse_error(EM_VALUES, sc.token);
        sc.skip_statement();
        return false;
    }
    if (!is_kw(c, KW_SELECT)) {
        syntax_error(0);
        sc.skip_statement();
        return false;
    }
    sc.consume();
    // Taken before the SELECT is parsed: whatever is appended after this record belongs to the
    // values.
    sel_field* last_target = q.fields;
    while (last_target && last_target->next) last_target = last_target->next;
    in_insert_select = true;
    parse_select();
    // Done here because parse_query leaves before its own expansion for an INSERT, and the pairing
    // below needs the full list.
    expand_all_fields();
    in_insert_select = false;
    // The SELECT's items become the values of the receiving fields, in order.
    sel_field*& cut = last_target ? last_target->next : q.fields;
    // Splits the list in two: q.fields keeps the targets and q.insert_values starts with the first
    // item of the SELECT.
    q.insert_values = cut;
    cut = nullptr;
    sel_field* v = q.insert_values;
    // Pairs selected targets with selected values in order, passing over unselected records on
    // both sides, and ends when either list runs out. With targets a and c selected, the first
    // value goes to a and the second to c.
    for (sel_field* t = q.fields; t; t = t->next) {
        if (!(t->flags & SF_SELECTED)) continue;
        while (v && !(v->flags & SF_SELECTED)) v = v->next;
        if (!v) break;
        // An input value hands over its prompt, help, type, case and justification, but the target
        // keeps its own name and size.
        if (v->is_input()) {
            t->prompt = v->prompt;
            t->help = v->help;
            t->value_name = v->name;
            t->type = v->type;
            t->case_flags = v->case_flags;
            t->justify = v->justify;
        } else if (v->expr) {
            // The text is shared, not copied; both records point to the same lines, which the
            // register owns.
            t->expr = v->expr;
            if (!generated_name(v->name)) t->value_name = v->name;
        } else {
            text_line* e = q.reg.make<text_line>();
            std::string qual = prefix_of(v);
            // A plain field is written out as text, with prefix and, if it repeats, its
            // occurrence: "o.qty[2] ".
            e->text = (qual.empty() ? "" : qual + ".") + v->name +
                      (v->occurs > 1 ? "[" + std::to_string(v->occurrence) + "]" : "") + " ";
            t->expr = e;
        }
        v = v->next;
    }
    return true;
}

// Parses each UNION part in a temporary definition. Parsing a part collects the parts behind it,
// which become the next round's input: for A union B union C, the first round checks B and leaves
// C for the second. The text gets shorter each time, so the loop ends.
void enq_parser::check_unions() {
    union_text part = q.unions;
    while (part.present) {
        std::string text(part.first_line > 1 ? static_cast<size_t>(part.first_line - 1) : 0, '\n');
        text += enq_union_source(part);
        query_def tmp;
        tmp.reset();
        tmp.file_name = q.file_name;
        // Shares the message list but has the temporary definition's error flag, so the main query
        // is marked as faulty only by the message reported below.
        enq_parser p(tmp, dict, diag);
        p.sc.open_text(text, sc.src_name);
        p.sc.stop_class = STOP_CLAUSE;
        p.skip_comments = true;
        int32_t c;
        do c = p.next();
        while (c == ET_COMMENT);
        if (p.is_kw(c, KW_ALL)) c = p.next();
        bool ok = p.is_kw(c, KW_SELECT);
        if (ok) {
            p.sc.consume();
            tmp.query_flags |= QF_SELECT;
            p.parse_select();
            // A part must be used up to its end; text left behind a valid SELECT is an error as
            // well.
            ok = !tmp.error_flag && p.next() == TOK_EOF;
        }
        if (!ok) {
            parse_error(EM_UNION_ERRORS, "");
            return;
        }
        // Copied out before the temporary definition goes out of scope with all its records.
        part = tmp.unions;
    }
}

// Gives code outside the parser the same rules for finding or adding an entry. The parser lives
// only for the call, but the record is registered in q and stays; messages go to a local list and
// are dropped.
from_obj* enq_add_from_obj(query_def& q, const std::string& object, const std::string& alias) {
    enq_diag diag;
    enq_parser p(q, nullptr, diag);
    return p.add_from_obj(object, alias);
}

// A non-empty prefix is stored as a dictionary object name here.
sel_field* enq_add_sel_field(query_def& q, const enq_dictionary* dict, const std::string& name,
                             const std::string& object, uint16_t flags, int dict_index) {
    enq_diag diag;
    enq_parser p(q, dict, diag);
    return p.add_sel_field(name, object, !object.empty(), flags, dict_index);
}

// Differs from the function above in that the prefix is stored as a FROM reference name.
sel_field* enq_add_sel_field_alias(query_def& q, const enq_dictionary* dict, const std::string& name,
                                   const std::string& alias, uint16_t flags, int dict_index) {
    enq_diag diag;
    enq_parser p(q, dict, diag);
    return p.add_sel_field(name, alias, false, flags, dict_index);
}
