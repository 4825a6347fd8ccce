// The in-memory query definition (".enq"): one query, its list-format statements or report
// body, held as linked lists of records. Every record is owned by the definition's allocation
// register and lives until the register is released to a mark at or before it; a list that is
// replaced is only unlinked, never freed record by record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// query_flags
enum : uint16_t {
    QF_ALL_FIELDS = 0x0001,  // "select *"
    QF_DISTINCT = 0x0002,
    QF_UPDATE = 0x0100,
    QF_DELETE = 0x0200,
    QF_INSERT = 0x0400,
    QF_SELECT = 0x0800,
};
// list_flags
enum : uint32_t {
    LF_TITLE_LINES = 0x0004,
    LF_LABEL_LINES = 0x0008,
    LF_UNIQUE_RECORD = 0x0010,
    LF_EXTERNAL = 0x0040,
    LF_ORDERED = 0x0080,  // an ORDER BY or "sort" list was read
    LF_LOTUS = 0x1000,
};
// sel_field flags
enum : uint16_t {
    SF_SUPPRESS = 0x0001,
    SF_UNIQUE = 0x0002,
    SF_TOTAL = 0x0004,
    SF_SUBTOTAL = 0x0008,
    SF_SELECTED = 0x0010,   // in the select list; INSERT: receives a value; UPDATE: assigned
    SF_DESCENDING = 0x0020,
    SF_TITLES = 0x0040,
    SF_BREAKS_ARE_PAGES = 0x0080,
    SF_TARGET = 0x0100,     // a field of an INSERT's target object
};
// sel_field case_flags
enum : uint16_t { CASE_UPPER = 0x0001, CASE_LOWER = 0x0010 };
// from_obj flags
enum : uint16_t { FO_ALL_FIELDS = 0x0001, FO_OPTIONAL = 0x0002, FO_REFERENCED = 0x0010 };

// Base of every registered block.
struct enq_block {
    virtual ~enq_block() = default;
};

struct sel_field;

struct text_line : enq_block {
    std::string text;
    int line = 0;       // source line; title and label lines: the line number 1 to 9
    int width = 0;      // title and label lines: display width of the whole line
    int first_len = 0;  // title and label lines: text length up to the first item with a width
    text_line* next = nullptr;
};

struct field_ref : enq_block {
    sel_field* field = nullptr;
    field_ref* next = nullptr;
};

struct sel_field : enq_block {
    std::string name;      // field, calculation or input name; "1", "2", ... for unnamed expressions
    std::string object;    // dictionary object the field was qualified with
    std::string alias;     // FROM reference name the field was qualified with
    int occurs = 1;
    char type = 0;         // dictionary type, expression type or input type letter
    uint16_t size = 0;     // size word
    int width = 0;         // display width
    std::string prompt;    // input prompt (quotes kept); non-empty marks an input field
    std::string help;      // input help text (quotes kept)
    std::string value_name;  // name of the value in an INSERT's SELECT
    text_line* expr = nullptr;  // calculation text; non-empty (without a prompt) marks a calculation
    int occurrence = 1;
    char disp_type = 0;
    uint16_t disp_size = 0;
    std::string disp_pic;
    uint16_t flags = 0;
    int title_width = 0;
    int column = 0;
    text_line* titles = nullptr;
    field_ref* breaks = nullptr;
    text_line* within = nullptr;
    uint16_t case_flags = 0;
    int justify = 0;
    sel_field* next = nullptr;

    bool is_input() const { return !prompt.empty(); }
    bool is_calc() const { return prompt.empty() && expr != nullptr; }
};

struct from_obj : enq_block {
    std::string name;    // reference name: the alias, or the object itself
    std::string object;  // the dictionary object behind an alias; empty when name is the object
    uint16_t flags = 0;
    from_obj* next = nullptr;
};

struct body_line : enq_block {
    std::string text;  // one line of the report body, with its line end
    body_line* next = nullptr;
};

// The kept UNION parts: the tokens after the first "union", each with its code and text; a
// token that ended its source line carries that line's end.
struct union_token {
    int32_t code = 0;
    std::string text;
    bool line_end = false;
};
struct union_text {
    bool present = false;
    std::vector<union_token> tokens;
    int first_line = 0;  // source line of the first token that is not "all"
};

// The allocation register: every block of a definition, in registration order. A mark is the
// index of a registered block; releasing to it frees that block and every later one.
class enq_register {
public:
    static constexpr size_t STEP = 2000;  // room is added in steps of this many entries

    enq_register() { blocks_.reserve(STEP); }
    enq_register(const enq_register&) = delete;
    enq_register& operator=(const enq_register&) = delete;

    // Registers a new zero-initialised record and returns it.
    template <class T>
    T* make() {
        auto p = std::make_unique<T>();
        T* raw = p.get();
        add(std::move(p));
        return raw;
    }
    // Registers a one-byte sentinel and returns its index (a mark).
    int mark();
    // Frees every block registered at or after the mark; the mark is used up (set to -1).
    // A negative mark does nothing.
    void release(int& mark);
    void free_all();
    size_t count() const { return blocks_.size(); }
    size_t capacity() const { return blocks_.capacity(); }

private:
    void add(std::unique_ptr<enq_block> b);
    std::vector<std::unique_ptr<enq_block>> blocks_;
};

struct query_def {
    enq_register reg;
    int mark = -1;            // the definition's mark (set by reset)
    std::string file_name;
    uint16_t query_flags = 0;
    uint32_t list_flags = 0;
    bool no_headings = false;
    bool rpt_format = false;
    bool excel_format = false;
    std::string excel_file;
    sel_field* fields = nullptr;
    sel_field* insert_values = nullptr;
    from_obj* objects = nullptr;
    text_line* where_lines = nullptr;
    text_line* having_lines = nullptr;
    field_ref* group_by = nullptr;
    field_ref* order_by = nullptr;
    text_line* comments = nullptr;
    text_line* title_lines = nullptr;
    field_ref* unique_record = nullptr;
    field_ref* field_order = nullptr;
    field_ref* page_breaks = nullptr;
    std::string label_width, label_repeat, report_width;
    body_line* rpt_body = nullptr;
    union_text unions;
    int calc_name_count = 0;
    bool error_flag = false;
    bool modified = false;  // changed since the last successful save

    // Releases the definition's records and clears every member but file_name; sets a new mark.
    void reset();
};

// Appends a record at the end of a list.
template <class T>
void list_append(T*& head, T* rec) {
    T** p = &head;
    while (*p) p = &(*p)->next;
    *p = rec;
}
template <class T>
int list_count(const T* head) {
    int n = 0;
    for (; head; head = head->next) ++n;
    return n;
}
