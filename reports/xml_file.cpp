// The XML report file: prolog, report_info with its patched placeholders, the basic body shape
// (line elements in page regions) and the close.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "reports/xml_private.h"
#include "screen/state.h"

namespace {

// Indexed by the region value itself, so the order of names must follow the order of the
// xml_region values.
const char* const region_names[] = {"", "page_header", "detail", "page_detail"};

// Does nothing and returns 0 when no region is open, so it may be called at any time. The region
// is reset before the write, so a second call cannot write the end tag twice even if the first
// write failed.
int close_region(xml_doc* doc) {
    if (doc->region == XR_NONE) return 0;
    std::string s = "</";
    s += region_names[doc->region];
    s += ">\r\n";
    doc->region = XR_NONE;
    return xml_write(doc, s);
}

// The flag is the only record that a line element is still open; it is cleared before the write,
// as in close_region. The 9 counts the seven characters of the tag plus CR and LF.
int close_line(xml_doc* doc) {
    if (!(doc->flags & XMLF_LINE_OPEN)) return 0;
    doc->flags &= ~XMLF_LINE_OPEN;
    return xml_write(doc, "</line>\r\n", 9);
}

// The base name of the stylesheet, without directory.
std::string stylesheet_name(const xml_doc* doc) {
    char xsl[XML_PATH_MAX + 8];
    xml_stylesheet_path(doc, xsl, sizeof xsl);
    const char* slash = std::strrchr(xsl, '/');
    // The result is copied into a std::string here, since xsl is a local array and a pointer into
    // it would dangle after the return.
    return slash ? slash + 1 : xsl;
}

// Finds a custom stylesheet under the form type, then the title.
void look_for_custom_xsl(xml_doc* doc) {
    if (doc->form_type[0] > ' ') custom_xsl_copy(doc, doc->form_type);
    // The flag is tested again after the form type attempt, so the title is tried only while no
    // custom stylesheet has been found.
    if (!(doc->flags & XMLF_CUSTOM_XSL) && doc->title[0]) custom_xsl_copy(doc, lookup_title(doc).c_str());
}

}  // namespace

// Writes the header block with fixed-width placeholders that xml_patch_info overwrites in place at
// close. Nothing in the file may shift then, so the zeros and the one-letter printed mark must
// keep their widths: eight digits for the page count, four for each real size.
int write_report_info(xml_doc* doc) {
    std::string s;
    s.reserve(512);
    s += "<report_info>\r\n<page_count>00000000</page_count>\r\n<printed>S</printed>\r\n";
    if (doc->title[0]) {
        s += "<title>";
        xml_append_escaped(s, doc->title, strnlen(doc->title, 79));
        s += "</title>\r\n";
    }
    // The cast keeps characters above 127 from counting as negative. An empty form type, or one
    // starting with a blank or control character, gets no element.
    if (static_cast<unsigned char>(doc->form_type[0]) > ' ') {
        s += "<form_type>";
        xml_append_escaped(s, doc->form_type, strnlen(doc->form_type, 29));
        s += "</form_type>\r\n";
    }
    char num[96];
    std::snprintf(num, sizeof num, "<length>%d</length>\r\n<width>%d</width>\r\n", doc->length, doc->width);
    s += num;
    s += "<real_length>0000</real_length>\r\n<real_width>0000</real_width>\r\n";
    if (doc->default_font >= 1 && doc->default_font <= 15) {
        std::snprintf(num, sizeof num, "<def_font_num>%d</def_font_num>\r\n", doc->default_font);
        s += num;
    }
    s += "<data_dir>";
    xml_append_escaped(s, xml_data_dir());
    s += "</data_dir>\r\n<style_sheet_type>";
    s += (doc->flags & XMLF_FULL) ? "full" : "basic";
    s += "</style_sheet_type>\r\n</report_info>\r\n";
    // The real sizes grow from zero as lines are written. If one is still zero at close,
    // xml_patch_info puts the declared length or width in its place.
    doc->real_length = doc->real_width = 0;
    return xml_write(doc, s);
}

int xml_open_report(xml_doc* doc) {
    doc->flags &= ~(XMLF_LINE_OPEN | XMLF_PAGE_PENDING | XMLF_DEFER_OPEN);
    doc->region = XR_NONE;
    // The basic stylesheet is opened before the prolog is written, so a failure leaves the report
    // body unstarted. The full shape gets its stylesheet at close, when the layout of its items
    // has been collected.
    if (!(doc->flags & XMLF_FULL) && xml_open_stylesheet(doc) < 0) return -1;
    std::string s = "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"";
    s += stylesheet_name(doc);
    s += "\" ?>\r\n<report>\r\n";
    if (xml_write(doc, s) < 0 || write_report_info(doc) < 0) return -1;
    if (doc->flags & XMLF_FULL) {
        // Creates the detail section and makes it current, so that printing has a section before
        // one is chosen. stored_path turns the slash into the stored separator.
        xml_set_section(doc, "/detail", 0, 0, 0, "");
        doc->flags |= XMLF_STALE;
    }
    look_for_custom_xsl(doc);
    return xml_flush(doc);
}

// ---- basic shape ----

int xml_line(xml_doc* doc, char* chars, uint16_t* attrs, drill_spec** drills) {
    // Writes one print line but leaves its line element open: the end tag comes from the next
    // xml_line, from xml_end_lines or from the close. A null chars gives an empty line. This plain
    // attribute is what an untouched column holds, so it marks columns that need no markup.
    const uint16_t plain = static_cast<uint16_t>(doc->default_font & PA_FONT);
    int width = 0;
    if (chars) {
        // Looks from the right for the last column that holds a character, a non-plain attribute
        // or a drill. With text in columns 0 and 1 and an underlined blank in column 9, width
        // becomes 10, so the underline is kept.
        for (int c = doc->width; c > 0; c--)
            if (chars[c - 1] != ' ' || (attrs && attrs[c - 1] != plain) || (drills && drills[c - 1])) {
                width = c;
                break;
            }
    }
    if (width > doc->real_width) doc->real_width = width;
    // One text per line, reused (the program has one thread).
    static std::string s;
    s.clear();
    if (doc->flags & XMLF_LINE_OPEN) {
        s += "</line>\r\n";
        doc->flags &= ~XMLF_LINE_OPEN;
    }
    // The page break noted by xml_basic_newpage is written now that a line follows it. The open
    // region is closed first, because the page element stands between regions.
    if (doc->flags & XMLF_PAGE_PENDING) {
        doc->flags &= ~XMLF_PAGE_PENDING;
        if (doc->region != XR_NONE) {
            s += "</";
            s += region_names[doc->region];
            s += ">\r\n";
            doc->region = XR_NONE;
        }
        // The end of the old page is handed over before the flush check, so what has been written
        // at that point stops at a page boundary.
        if (xml_write(doc, s) < 0) return -1;
        s.clear();
        if (doc->flags & XMLF_VIEWED) xml_flush_check(doc, false);
        s += "<page/>\r\n";
    }
    // Chooses the region for this line. With none open, a line printed while the header runs goes
    // to page_header, and the first line after the header moves on to detail. Without a header the
    // page starts in page_detail and stays there until the region is closed.
    xml_region want = doc->region == XR_PAGE_DETAIL ? XR_PAGE_DETAIL
                      : (doc->flags & XMLF_HEADER_RUNNING) ? XR_PAGE_HEADER
                      : doc->region != XR_NONE ? XR_DETAIL
                                               : XR_PAGE_DETAIL;
    if (want != doc->region) {
        if (doc->region != XR_NONE) {
            s += "</";
            s += region_names[doc->region];
            s += ">\r\n";
        }
        s += "<";
        s += region_names[want];
        s += ">\r\n";
        doc->region = want;
    }
    if (width == 0) {
        // A no-break space stands in for the content, so the blank line is not an empty element.
        s += "<line>&#160;";
    } else {
        s += "<line>";
        bool text_open = false;
        // A margin of 3 becomes one no-break space and two blanks. The text element stays open so
        // that a plain first run can continue in it; a run with markup closes it first.
        if (doc->margin > 0) {
            s += "<text>&#160;";
            s.append(static_cast<size_t>(doc->margin - 1), ' ');
            text_open = true;
        }
        int c = 0;
        while (c < width) {
            uint16_t a = attrs ? attrs[c] : plain;
            drill_spec* d = drills ? drills[c] : nullptr;
            // A run is the longest stretch of columns with the same attribute and the same drill
            // pointer, and it shares one set of tags.
            int end = c + 1;
            while (end < width && (attrs ? attrs[end] : plain) == a && (drills ? drills[end] : nullptr) == d) end++;
            int font = a & PA_FONT;
            bool opens = (a & (PA_UNDERLINE | PA_BOLD | PA_ITALIC | PA_SUB | PA_SUPER)) || font || d;
            if (opens || !text_open) {
                if (text_open) s += "</text>";
                xml_open_styles(s, a);
                if (font) s += "<font" + std::to_string(font) + ">";
                if (d) {
                    s += "<";
                    xml_append_name(s, d->field);
                    s += ">";
                }
                s += "<text>";
                // In a run of blanks only, the first blank is replaced by a no-break space and c
                // steps past it. Four blanks give the entity and three blanks; a single blank
                // leaves nothing more to append.
                bool blank = true;
                for (int k = c; k < end && blank; k++) blank = chars[k] == ' ';
                if (blank) {
                    s += "&#160;";
                    c++;
                }
            }
            xml_append_escaped(s, chars + c, static_cast<size_t>(end - c));
            s += "</text>";
            text_open = false;
            if (d) {
                // The value of the other field travels inside the element of the drill's own
                // field, under its own name, once for each word that refers to it.
                for (int w = 0; w < d->word_count; w++) {
                    if (d->kinds[w] != DW_OTHER_FIELD) continue;
                    s += "<";
                    xml_append_name(s, d->ref_field);
                    s += ">";
                    xml_append_escaped(s, d->ref_value);
                    s += "</";
                    xml_append_name(s, d->ref_field);
                    s += ">";
                }
                s += "</";
                xml_append_name(s, d->field);
                s += ">";
            }
            // End tags come in the reverse of the opening order: text, drill field, font, then
            // styles.
            if (font) s += "</font" + std::to_string(font) + ">";
            xml_close_styles(s, a);
            c = end;
        }
    }
    doc->flags |= XMLF_LINE_OPEN;
    // The caller's arrays are reset for the next line. Only the drill pointers are cleared, not
    // the specs they point to.
    if (chars) {
        std::memset(chars, ' ', static_cast<size_t>(doc->width));
        if (attrs)
            for (int c = 0; c < doc->width; c++) attrs[c] = plain;
        if (drills) std::memset(drills, 0, sizeof(drill_spec*) * static_cast<size_t>(doc->width));
    }
    return xml_write(doc, s);
}

// Ends n lines. With a line open and n of 3, the open line is closed and two blank ones follow. An
// n of zero or less writes nothing.
int xml_end_lines(xml_doc* doc, int n) {
    for (int i = 0; i < n; i++) {
        if (!(doc->flags & XMLF_LINE_OPEN) && xml_line(doc, nullptr, nullptr, nullptr) < 0) return -1;
        if (close_line(doc) < 0) return -1;
        // Recorded before the step, so real_length holds the highest line ended, not the next one
        // to print.
        if (doc->line > doc->real_length) doc->real_length = doc->line;
        doc->line++;
    }
    return 0;
}

// Only notes the break; xml_line writes the page element when a line follows. A break at the very
// end of the report therefore leaves no empty page.
void xml_basic_newpage(xml_doc* doc) {
    if (doc->flags & XMLF_PAGE_PENDING) {
        // An empty page still holds one line.
        xml_line(doc, nullptr, nullptr, nullptr);
        close_line(doc);
    }
    doc->flags |= XMLF_PAGE_PENDING;
}

// ---- close ----

int xml_close_report(xml_doc* doc) {
    // A failure is remembered in rc but does not stop the work, so the buffer, the view state and
    // the sections are still released.
    int rc = 0;
    if (doc->flags & XMLF_FULL) {
        if (xml_check_page_break(doc) < 0) rc = -1;
    } else {
        if (close_line(doc) < 0 || close_region(doc) < 0) rc = -1;
        // The last page was started but received no line, so it is taken off the counts again,
        // which do not drop below 1 here. This has to happen before xml_patch_info stores the page
        // count.
        if (doc->flags & XMLF_PAGE_PENDING) {
            doc->flags &= ~XMLF_PAGE_PENDING;
            if (doc->page_number > 1) doc->page_number--;
            if (doc->page_count > 1) doc->page_count--;
        }
    }
    if (xml_write(doc, "</report>\r\n", 11) < 0) rc = -1;
    // A basic stylesheet is written again if it is stale or the number of drills differs from the
    // number it was built with. A custom one is left as it is.
    if (!(doc->flags & (XMLF_FULL | XMLF_CUSTOM_XSL))) {
        int drills = 0;
        for (drill_spec* d = doc->drills; d; d = d->next) drills++;
        if ((doc->flags & XMLF_STALE) || drills != doc->drills_in_xsl) xml_open_stylesheet(doc);
    }
    // The buffer must reach the file before xml_patch_info reads the file back, and before the
    // buffer is freed.
    if (xml_flush(doc) < 0) rc = -1;
    std::free(doc->buf);
    doc->buf = nullptr;
    doc->used = 0;
    xml_patch_info(doc);
    if (doc->flags & XMLF_VIEWED) xml_view_end(doc);
    if (doc->flags & XMLF_VIEW_OWNER) xml_viewing = false;
    doc->flags &= ~(XMLF_VIEWED | XMLF_VIEW_OWNER);
    free_sections(doc);
    return rc;
}

// Reads the first 2048 bytes, changes them in memory and writes the same number back at offset 0.
// pread and pwrite leave the file position alone. With no open file, or nothing to read, it
// returns without a change.
void xml_patch_info(xml_doc* doc) {
    if (doc->fd < 0) return;
    char buf[2048];
    ssize_t got = pread(doc->fd, buf, sizeof buf, 0);
    if (got <= 0) return;
    size_t n = static_cast<size_t>(got);
    // Fills the run of zeros at the given place from the right: 37 in eight zeros gives 00000037.
    // Digits that do not fit are dropped from the left. It counts on a placeholder not yet filled,
    // since the run ends at the first character other than 0.
    auto put_right = [&](size_t at, long value) {
        size_t end = at;
        while (end < n && buf[end] == '0') end++;
        size_t k = end;
        while (k > at && value > 0) {
            buf[--k] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    // The margin of 20 bytes keeps the tag comparisons and the printed mark inside the block. The
    // search ends with report_info, so similar text in the body is not touched.
    for (size_t i = 0; i + 20 <= n; i++) {
        if (buf[i] != '<') continue;
        const char* t = buf + i;
        if (!std::strncmp(t, "</report_info>", 14)) break;
        if (!std::strncmp(t, "<page_count>", 12)) put_right(i + 12, doc->page_count);
        else if (!std::strncmp(t, "<printed>", 9)) buf[i + 9] = batch_mode ? 'B' : 'N';
        else if (!std::strncmp(t, "<real_length>", 13))
            put_right(i + 13, doc->real_length > 0 ? doc->real_length : doc->length);
        else if (!std::strncmp(t, "<real_width>", 12))
            put_right(i + 12, doc->real_width > 0 ? doc->real_width : doc->width);
    }
    if (pwrite(doc->fd, buf, n, 0) < 0) return;
}

// ---- drill specs ----

void drill_spec_parse(drill_spec* spec, const char* field, const char* text,
                      bool (*is_field)(const char* name)) {
    // Splits the drill text at blanks into at most four words and marks each as a literal, the
    // field itself or another field. For field CUST, the text "show %cust% %ORDER%" gives a
    // literal, DW_SELF and, if is_field accepts ORDER, DW_OTHER_FIELD.
    std::snprintf(spec->field, sizeof spec->field, "%s", field);
    while (*text == ' ') text++;
    std::snprintf(spec->text, sizeof spec->text, "%s", text);
    spec->word_count = 0;
    spec->ref_field[0] = 0;
    bool self = false;
    const char* p = spec->text;
    while (*p && spec->word_count < 4) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* e = p;
        while (*e && *e != ' ') e++;
        int w = spec->word_count++;
        size_t len = static_cast<size_t>(e - p);
        if (len >= sizeof spec->words[w]) len = sizeof spec->words[w] - 1;
        std::memcpy(spec->words[w], p, len);
        spec->words[w][len] = 0;
        spec->kinds[w] = DW_LITERAL;
        // At least one character must stand between the percent signs, so "%%" stays a literal. A
        // name that is_field rejects also stays a literal, with its percent signs.
        if (len > 2 && p[0] == '%' && p[len - 1] == '%') {
            std::string name(p + 1, len - 2);
            if (!strcasecmp(name.c_str(), field)) {
                spec->kinds[w] = DW_SELF;
                self = true;
            } else if (!is_field || is_field(name.c_str())) {
                spec->kinds[w] = DW_OTHER_FIELD;
                std::snprintf(spec->ref_field, sizeof spec->ref_field, "%s", name.c_str());
            }
            if (spec->kinds[w] != DW_LITERAL)
                std::snprintf(spec->words[w], sizeof spec->words[w], "%s", name.c_str());
        }
        p = e;
    }
    // If no word names the field itself and a slot is free, the field is added last. The text
    // "show" for CUST ends as "show" and CUST, and an empty text gives CUST alone.
    if (!self && spec->word_count < 4) {
        int w = spec->word_count++;
        spec->kinds[w] = DW_SELF;
        std::snprintf(spec->words[w], sizeof spec->words[w], "%s", field);
    }
}
