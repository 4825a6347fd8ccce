// A query program of n objects made in memory for the optimiser's tests and benchmark: objects
// t1 ... tn, each with a unique key on its field a<i> and a second key on b<i>, and a WHERE
// condition joining t<i>.b<i> = t<i+1>.a<i+1> for every neighbour pair and t1.a1 = 5.
#pragma once

#include <cstdlib>
#include <string>

#include "tools/tvxquery/model.h"

inline query_field* chain_field(query_header* h, query_object* o, const std::string& name) {
    query_field* f = new_query_field(h, name.c_str());
    f->object = o;
    f->type = f->declared_type = 'N';
    f->size_word = 0x2000 | 4 << 5;
    f->element_length = 2;
    f->f_fldobj = o->field_chain;
    o->field_chain = f;
    return f;
}

inline key_node* chain_key(int number, bool unique, query_field* f) {
    key_node* k = static_cast<key_node*>(query_zalloc(sizeof(key_node)));
    k->key_number = static_cast<uint8_t>(number);
    k->unique = unique;
    k->parts = static_cast<key_part*>(query_zalloc(sizeof(key_part)));
    k->parts->field = f;
    return k;
}

inline query_op* chain_op(uint8_t type, uint16_t code = 0, void* operand = nullptr) {
    query_op* op = new_query_op(type);
    op->code = code;
    op->operand = operand;
    return op;
}

inline query_header* chain_query(int n) {
    query_header* h = new_query_header(nullptr);
    h->h_flags |= QH_SELECT;
    std::vector<query_field*> a, b;
    for (int i = 1; i <= n; ++i) {
        query_object* o = new_query_object(h, ("t" + std::to_string(i)).c_str());
        o->file_type = 'I';
        o->record_count = 100 * i;
        a.push_back(chain_field(h, o, "a" + std::to_string(i)));
        b.push_back(chain_field(h, o, "b" + std::to_string(i)));
        o->keys = chain_key(1, true, a.back());
        o->keys->next = chain_key(2, false, b.back());
    }
    // t1.a1 = 5, then each join, all ANDed: operands before their operator.
    query_op* first = chain_op(QOP_FIELD, a[0]->size_word, a[0]);
    query_op* last = first;
    auto add = [&](query_op* op) { last->next = op; last = op; };
    double* five = static_cast<double*>(query_zalloc(sizeof(double)));
    *five = 5;
    query_op* lit = chain_op(QOP_LITERAL, 0x2020, five);
    lit->vtype = 'N';
    add(lit);
    add(chain_op(QOP_TEST, QR_EQ));
    for (int i = 0; i + 1 < n; ++i) {
        add(chain_op(QOP_FIELD, b[i]->size_word, b[i]));
        add(chain_op(QOP_FIELD, a[i + 1]->size_word, a[i + 1]));
        add(chain_op(QOP_TEST, QR_EQ));
        add(chain_op(QOP_AND));
    }
    h->where = first;
    return h;
}
