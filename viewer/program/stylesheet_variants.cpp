// The page-width and held-heading variants of a report stylesheet, rewritten line by line from
// the lines the report writer always writes: the body tag, the page-header template and the
// detail template.
#include "viewer/program/zoom.h"

#include "viewer/common/text_util.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_script.h"
#include "viewer/program/run_state.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {
enum variant { width_full, width_basic, hold_full, hold_basic };

const char* const names[] = {"setPageWidthForFullXml", "setPageWidthForBasicXml", "setHoldHeadingForFullXml",
                             "setHoldHeadingForBasicXml"};

std::string method(variant v) { return std::string(" Method(") + names[v] + ")"; }

bool holds(const std::string& lowered, const char* text) { return lowered.find(text) != std::string::npos; }

std::string lowered(const char* line) {
    std::string l = line;
    to_lower_ascii(l);
    return l;
}

// The column of a body tag ("<body" then a blank or ">", before the line's last five
// characters), or -1.
int body_tag_at(const std::string& l) {
    for (size_t i = 0; i + 5 < l.size(); ++i)
        if (l.compare(i, 5, "<body") == 0 && (l[i + 5] == ' ' || l[i + 5] == '>')) return static_cast<int>(i);
    return -1;
}

bool header_template(const std::string& l) {
    return holds(l, "<xsl:template match=\"/report/page_header\">") && !holds(l, "</xsl:template>");
}
bool detail_template(const std::string& l) { return holds(l, "<xsl:template match=\"/report/detail\">"); }
bool template_end(const std::string& l) { return holds(l, "</xsl:template>"); }

std::string detail_width() {
    int w = the_view.run.real_width;
    if (w <= 0) return "158.4";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", w * 1.2 + 3);
    return buf;
}

struct rewrite {
    std::FILE* in;
    std::FILE* out;
    char line[4096];
    bool next() { return std::fgets(line, sizeof line, in) != nullptr; }
    void put(const std::string& s) { std::fputs(s.c_str(), out); }
    void put_line() { std::fputs(line, out); }
    // Copies lines up to the next end of a template, writing the box end before it.
    void close_box_at_template_end() {
        while (next()) {
            if (template_end(lowered(line))) {
                put("</div>\n");
                put_line();
                return;
            }
            put_line();
        }
    }
};

// "-1.2" in a heading rule's bottom margin becomes " 0.0" (the same length).
void zero_heading_margin(char* line) {
    const char* rule = std::strstr(line, "H1 PRE");
    if (!rule) rule = std::strstr(line, "H1 {");
    if (!rule) return;
    char* margin = std::strstr(line, "margin-bottom");
    char* value = std::strstr(line, "-1.2");
    if (!margin || !value || margin > value) return;
    value[0] = ' ', value[1] = '0', value[3] = '0';
}

void write_variant(variant v, const std::string& source, const std::string& target, std::string& error) {
    error.clear();
    if (source.empty() || target.empty()) {
        if (v == width_full || v == width_basic) error = "Can't set page width." + method(v);
        else error = "Can't create hold heading page." + method(v);
        return;
    }
    rewrite r;
    r.in = std::fopen(source.c_str(), "r");
    if (!r.in) return void(error = "Can't open and read file " + source + "." + method(v));
    ::unlink(target.c_str());
    r.out = std::fopen(target.c_str(), "w");
    if (!r.out) {
        std::fclose(r.in);
        return void(error = "Can't open and write file " + target + "." + method(v));
    }
    const char* script = v == width_full || v == width_basic ? page_width_script : held_heading_script;
    bool body = false, header = false, detail = false, screen = false;
    while (r.next()) {
        std::string l = lowered(r.line);
        if (!body) {
            int at = body_tag_at(l);
            if (v == hold_basic) {
                if (holds(l, "@media screen")) screen = true;
                else if (holds(l, "@media print") || at >= 0) screen = false;
                if (screen) zero_heading_margin(r.line);
            }
            if (at < 0) {
                r.put_line();
                continue;
            }
            r.put(script);
            r.put(std::string("<body id=\"body\"") + (r.line + at + 5));
            body = true;
            continue;
        }
        bool done = v == width_full || v == width_basic ? header : header && detail;
        if (done) {
            r.put_line();
            continue;
        }
        if (v == width_full) {
            if (!header_template(l)) {
                r.put_line();
                continue;
            }
            r.put_line();
            r.put("<div id=\"PageHeader\" class=\"page_header\">\n");
            header = true;
            r.close_box_at_template_end();
        } else if (v == hold_full) {
            if (detail_template(l) && !detail) {
                r.put_line();
                r.put("<div id=\"KeepBottom\" style=\"bottom-margin:0ex; height:10px; overflow-x:visible; "
                      "overflow-y:auto; width:" + detail_width() + "ex\">\n");
                r.put("<xsl:apply-templates select=\"./report_finished|./finish_report|./summary_print|"
                      "./trans_summary|./skip_one|./total_tax_by_account|./account_details\"/>\n");
                detail = true;
                r.close_box_at_template_end();
            } else if (header_template(l) && !header) {
                r.put_line();
                r.put("<div id=\"KeepTop\" style=\"width:1ex\">\n");
                header = true;
                r.close_box_at_template_end();
            } else {
                r.put_line();
            }
        } else {
            // basic: the content line after a template line carries the tag to change
            bool want_detail = v == hold_basic && detail_template(l) && !detail;
            bool want_header = !want_detail && header_template(l) && !header;
            if (l == "\n" || l.empty() || (!want_detail && !want_header)) {
                r.put_line();
                continue;
            }
            r.put_line();
            if (!r.next()) break;
            std::string content = r.line;
            trim_leading_spaces(content);
            if (want_detail && content.size() > 3 && strncasecmp(content.c_str(), "<pre", 4) == 0) {
                r.put("<pre id=\"KeepBottom\" style=\"height:10px; overflow-x:visible; overflow-y:auto; width:" +
                      detail_width() + "ex; position: relative; top: -1.2em\">");
                size_t gt = content.find('>', 3);
                if (gt != std::string::npos) r.put(content.substr(gt + 1));
                detail = true;
            } else if (want_header && content.size() > 3 && strncasecmp(content.c_str(), "<h1>", 4) == 0) {
                r.put(v == width_basic ? "<h1 id=\"PageHeader\" class=\"Page_header\">"
                                       : "<h1 id=\"KeepTop\" style=\"width:1ex\">");
                r.put(content.substr(4));
                header = true;
            } else {
                r.put(content);
            }
        }
    }
    std::fclose(r.in);
    std::fclose(r.out);
    bool found = body && header && (v == width_full || v == width_basic || detail);
    if (!found) {
        error = (v == width_full || v == width_basic ? "Can't create page width." : "Can't create hold heading page.") +
                method(v);
        return;
    }
    std::string check;
    parservoid(target, check);
    if (!check.empty()) error = "Can't create hold heading page." + method(v);
}
}  // namespace

void setPageWidthForFullXml(const std::string& s, const std::string& t, std::string& e) { write_variant(width_full, s, t, e); }
void setPageWidthForBasicXml(const std::string& s, const std::string& t, std::string& e) { write_variant(width_basic, s, t, e); }
void setHoldHeadingForFullXml(const std::string& s, const std::string& t, std::string& e) { write_variant(hold_full, s, t, e); }
void setHoldHeadingForBasicXml(const std::string& s, const std::string& t, std::string& e) { write_variant(hold_basic, s, t, e); }
