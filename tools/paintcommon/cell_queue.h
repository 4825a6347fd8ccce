// The cell queues of a painter's canvas: for one position, the items covering it, the one shown
// at the head. A painter's node holds its item's canvas code in `value` and the link in `next`;
// whatever else it carries is the painter's own.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

template <class Node>
struct cell_queue_of {
    Node* head = nullptr;
    Node* tail = nullptr;
    int count = 0;
};

// Links a copy of `node` in at the head (`front`) or at the tail; a full memory ends the
// program.
template <class Node>
void queue_link(cell_queue_of<Node>& q, const Node& node, bool front) {
    Node* n = new (std::nothrow) Node(node);
    if (!n) {
        std::fprintf(stderr, "Memory is full: %s\n", std::strerror(errno ? errno : ENOMEM));
        std::exit(-1);
    }
    if (front) {
        n->next = q.head;
        q.head = n;
        if (!q.tail) q.tail = n;
    } else {
        n->next = nullptr;
        if (q.tail) q.tail->next = n;
        else q.head = n;
        q.tail = n;
    }
    ++q.count;
}

// True when an item of this code is in the queue.
template <class Node>
bool queue_holds(const cell_queue_of<Node>& q, uint16_t value) {
    for (const Node* n = q.head; n; n = n->next)
        if (n->value == value) return true;
    return false;
}

// Removes the head: -1 when the queue is empty, else the count left.
template <class Node>
int queue_pop(cell_queue_of<Node>& q) {
    if (!q.head) return -1;
    Node* n = q.head;
    q.head = n->next;
    if (!q.head) q.tail = nullptr;
    delete n;
    return --q.count;
}

template <class Node>
void queue_clear(cell_queue_of<Node>& q) {
    while (queue_pop(q) >= 0) {
    }
}

// Empties the queue and starts it again.
template <class Node>
cell_queue_of<Node>& queue_init(cell_queue_of<Node>& q) {
    queue_clear(q);
    q = cell_queue_of<Node>{};
    return q;
}

// The head's code; the queue must not be empty (an empty one ends the program).
template <class Node>
uint16_t queue_top(const cell_queue_of<Node>& q) {
    if (!q.head) {
        std::printf("\n\a%s", "Queue is emtpy");
        std::fflush(stdout);
        std::exit(-1);
    }
    return q.head->value;
}

// Moves the head to the tail, n times; a queue of fewer than two stays as it is.
template <class Node>
void queue_rotate(cell_queue_of<Node>& q, int n) {
    for (; n > 0 && q.head && q.head != q.tail; --n) {
        Node* h = q.head;
        q.head = h->next;
        h->next = nullptr;
        q.tail->next = h;
        q.tail = h;
    }
}
