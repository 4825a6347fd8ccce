// The stylesheets of XML reports: the basic one, the full one with a template per section, the
// style elements with their custom CSS, and custom stylesheets that replace the generated one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/install.h"
#include "platform/fd/unique_fd.h"
#include "reports/xml_private.h"
#include "screen/msg.h"

// The pointers themselves can be reassigned, and the stylesheet writers read them at each use. The
// open image stands beside a hidden block, the close image beside a shown one.
const char* xsl_open_image = "talvex:image/open.gif";
const char* xsl_close_image = "talvex:image/close.gif";

namespace {

const char* env_or(const char* name, const char* fallback) {
    // An empty value counts as unset here, unlike the plain getenv calls for the TVXXMLDETAIL
    // colours.
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// An environment value as CSS text inside the stylesheet (escaped: it is XML there).
std::string env_text(const char* value) {
    std::string s;
    xml_append_escaped(s, value);
    return s;
}

// Writes the whole file through a temporary file beside it; 0, or -1 with errno.
int write_whole(const char* path, const std::string& text) {
    // The temporary file lies in the same directory so that rename can replace the target in one
    // step. A viewer opening the path meanwhile finds the old stylesheet or the new one, not half
    // of one.
    std::string tmp = std::string(path) + ".XXXXXX";
    unique_fd file(mkstemp(tmp.data()));
    if (!file) return -1;
    int fd = file.get();
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The error number is taken first because closing and unlinking may change errno. A
            // write of 0 bytes sets none, so EIO stands in for it.
            int e = n < 0 ? errno : EIO;
            file.reset();
            unlink(tmp.c_str());
            errno = e;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file for its owner alone; other users get read access before it takes
    // its final name.
    fchmod(fd, 0644);
    // A close can still report a failed write, so it comes before the rename. On failure the
    // previous file at path is untouched.
    if (file.close() < 0 || rename(tmp.c_str(), path) < 0) {
        int e = errno;
        unlink(tmp.c_str());
        errno = e;
        return -1;
    }
    return 0;
}

int write_stylesheet(xml_doc* doc, const std::string& text) {
    char xsl[XML_PATH_MAX + 8];
    xml_stylesheet_path(doc, xsl, sizeof xsl);
    if (write_whole(xsl, text) < 0) {
        int e = errno;
        msg_printf("Could not create XSL file '%s' (errno=%d)", xsl, e);
        errno = e;
        return -1;
    }
    // Cleared after a successful write alone, so a failed stylesheet stays stale and
    // refresh_stylesheet tries it again at the next update.
    doc->flags &= ~XMLF_STALE;
    return 0;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Appends text (bytes of the system's character set) to s inside an XML comment: characters
// as the stylesheet's UTF-8, control characters as '?', and never "--" nor a '-' at the end.
void comment_text(std::string& s, const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const bool utf8 = codepage_mode == 'M';
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = p[i];
        uint32_t cp = c;
        size_t n = 1;
        // Bytes from 0x80 up are decoded as UTF-8 in mode 'M'; in other modes, or where no valid
        // sequence starts, the single byte is read as cp1252.
        if (c >= 0x80) {
            if (!(utf8 && (n = utf8_decode(p + i, text.size() - i, &cp)) != 0)) {
                // A failed decode left n at 0. Without this reset the step below would move i back
                // by one and the loop would stay on the same byte forever.
                n = 1;
                cp = cp1252_code_point(c);
            }
        } else if (c < 32 && c != '\t') {
            cp = '?';
        }
        i += n - 1;
        // XML forbids "--" inside a comment, so "a--b" is written "a- -b". The test looks at s,
        // which also covers a '-' that was there before this text.
        if (cp == '-' && !s.empty() && s.back() == '-') s += ' ';
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // The code point is spread over UTF-8 bytes, six bits to each trailing byte: U+00E9
            // gives 0xC3 0xA9.
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    if (!s.empty() && s.back() == '-') s += ' ';
}

// A name taken from a report's title or form type names a file of the folder itself: one
// with a path separator names none.
bool plain_file_name(const char* name) { return std::strpbrk(name, "/\\") == nullptr; }

// The places a custom file "<kind>/<name><ext>" may be, in the order they are tried.
std::vector<std::string> custom_places(const xml_doc* doc, const char* kind, const char* name, const char* ext) {
    // The order matters to the callers. custom_css_insert takes the first place that opens, while
    // custom_xsl_copy treats the first two places, the working directory and the report's folder,
    // differently from the rest. The result is empty for a name with a separator and otherwise
    // holds three or four places.
    if (!plain_file_name(name)) return {};
    std::string rel = std::string(kind) + "/" + name + ext;
    std::vector<std::string> v{rel, dir_of(doc->path) + rel, std::string(tvx_root()) + rel};
    const char* lmr = std::getenv("LMR");
    v.push_back(std::string(lmr ? lmr : "") + "/" + rel);
    // Without LMR the entry just added would point to a folder at the root of the file system, so
    // it is taken off again.
    if (!lmr) v.pop_back();
    return v;
}

// Inserts a custom CSS file found under the name: true when one was inserted.
bool custom_css_insert(std::string& s, const xml_doc* doc, const char* name) {
    if (!name || !*name) return false;
    // The first file that opens wins, and the caller then writes no style rules of its own. Its
    // text is escaped line by line because the CSS sits inside an XML document, where a raw '<' or
    // '&' would break the stylesheet.
    for (const std::string& p : custom_places(doc, "custom_css", name, ".css")) {
        FILE* f = std::fopen(p.c_str(), "r");
        if (!f) continue;
        s += " <style>\n  <!-- Custom CSS file : ";
        comment_text(s, p);
        s += " -->\n";
        char line[2048];
        while (std::fgets(line, sizeof line, f)) xml_append_escaped(s, line);
        if (!s.empty() && s.back() != '\n') s += '\n';
        std::fclose(f);
        s += " </style>\n";
        return true;
    }
    return false;
}

const char* print_size(const xml_doc* doc) {
    // A width of 1 to 80 prints at 10pt, anything else at 6.7pt. With characters 0.6 em wide, 80
    // columns then take 480pt and 132 columns about 531pt, so both come out at a similar width.
    return env_or("TVXXMLPRINTSIZE", doc->width >= 1 && doc->width <= 80 ? "10pt" : "6.7pt");
}

void report_colours(std::string& s, const xml_doc* doc) {
    // Begins with ';' because it continues a rule whose last declaration is still open, and the
    // caller adds the closing brace. A background of 0 counts as not set and is left out.
    s += ";\n         color: " + colour_text(doc->fg);
    if (doc->bg) s += "; background: " + colour_text(doc->bg);
}

// The printed page's BODY rule, open for what follows: the fixed font at `size`, the report's
// colours when it has its own.
void print_body_rule(std::string& s, const std::string& size, const xml_doc* doc) {
    s += "   BODY {font-family: \"Courier New\";\n         font-size: " + size + "; font-weight: 400;\n";
    s += "         line-height: 1.8em; white-space: nowrap";
    if (doc->fg) report_colours(s, doc);
}

void basic_style(std::string& s, const xml_doc* doc) {
    // Custom CSS is looked up by form type, then by title, then as "basic-xml"; the first hit
    // replaces the whole generated block. A form type that starts with a blank is passed as an
    // empty name, which finds nothing.
    if (custom_css_insert(s, doc, doc->form_type[0] > ' ' ? doc->form_type : "") ||
        custom_css_insert(s, doc, lookup_title(doc).c_str()) || custom_css_insert(s, doc, "basic-xml"))
        return;
    std::string ps = env_text(print_size(doc));
    std::string ds = env_text(env_or("TVXXMLDISPLAYSIZE", "10pt"));
    // The page template writes a rule inside CENTER. On paper CENTER starts a new page and the
    // rule is hidden; on the screen the rule itself marks the page end.
    s += " <style>\n  @media print {\n   CENTER {page-break-before: always}\n   HR {display: none}\n";
    print_body_rule(s, ps, doc);
    s += "}\n   H1 PRE {margin-bottom: -1.2em}\n";
    s += "   H1 {font-family: \"Courier New\";\n         font-size: " + ps + "; font-weight: 400;\n";
    s += "       line-height: 1.8em; white-space: nowrap;\n";
    if (doc->fg) {
        s += "       color: " + colour_text(doc->fg);
        if (doc->bg) s += "; background: " + colour_text(doc->bg);
    } else {
        s += "       color: black; background: white";
    }
    s += "; text-decoration: none}\n   A {color: black; text-decoration: none}\n";
    s += "   SPAN {color: black; text-decoration: none}\n   }\n";
    s += "  @media screen {\n   BODY {font-family: \"Courier New\";\n       font-size: " + ds + "; font-weight: 400;\n";
    s += "         line-height: 1.2em; white-space: nowrap";
    if (doc->fg) {
        report_colours(s, doc);
    } else {
        // An unset variable adds no declaration, so the viewer's own colours remain.
        if (const char* v = std::getenv("TVXXMLDETAILFG")) s += "; color: " + env_text(v);
        if (const char* v = std::getenv("TVXXMLDETAILBG")) s += "; background: " + env_text(v);
    }
    s += "}\n   H1 PRE {margin-bottom: -1.2em}\n";
    s += "   H1 {font-family: \"Courier New\";\n       font-size: " + ds + "; font-weight: 400;\n";
    s += "       line-height: 1.2em; white-space: nowrap;\n";
    // Kept beyond the H1 rule because the SPAN rule at the end uses the same colour.
    std::string heading;
    if (doc->fg) {
        heading = colour_text(doc->fg);
        s += "      color: " + heading;
        if (doc->bg) s += "; background: " + colour_text(doc->bg);
    } else {
        heading = env_text(env_or("TVXXMLHEADERFG", "white"));
        s += "       color:" + heading + "; background-color: " + env_text(env_or("TVXXMLHEADERBG", "#003399"));
    }
    s += "; text-decoration: none}\n   H1 A {color:white; font-weight:bold}\n";
    s += "   H1 A:Visited {color:white; font-weight:bold}\n";
    s += "   SPAN {color: " + heading + "; text-decoration: none}\n   }\n </style>\n";
}

// Leaves the root template open: the style element, and in the full shape the script, must follow
// directly, and xsl_body then closes the template. Another order would put these elements outside
// any template.
const char* const xsl_head =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:output method=\"html\"/>\n"
    "<xsl:template match=\"/\">\n";

const char* const xsl_body =
    " <body topmargin=\"0\" leftmargin=\"0\" alink=\"blue\" vlink=\"blue\">\n"
    "  <xsl:apply-templates/>\n"
    " </body>\n"
    "</xsl:template>\n";

// A drill link's words after the data directory: five in all, missing ones empty.
void drill_words(std::string& s, const drill_spec* d, const char* self, const char* other_prefix) {
    // Each word becomes a quoted argument. A literal is copied escaped, while the other kinds
    // become value-of elements that are resolved when the report is shown.
    int w = 0;
    for (; w < d->word_count && w < 5; w++) {
        s += ' ';
        if (d->kinds[w] == DW_LITERAL) {
            s += '"';
            xml_append_escaped(s, d->words[w]);
            s += '"';
        } else if (d->kinds[w] == DW_SELF) {
            s += "\"<xsl:value-of select=\"" + std::string(self) + "\"/>\"";
        } else {
            s += "\"<xsl:value-of select=\"" + std::string(other_prefix);
            // An empty other_prefix, as in the basic shape, selects the element named after the
            // word. Otherwise the prefix is already the complete element name and the word is not
            // used.
            if (!*other_prefix) xml_append_name(s, d->words[w]);
            s += "\"/>\"";
        }
    }
    // Continues with the w reached above: a drill-down of two words gets three empty arguments, so
    // the receiver can rely on position.
    for (; w < 5; w++) s += " \"\"";
}

}  // namespace

void xml_stylesheet_path(const xml_doc* doc, char* out, size_t size) {
    std::string p = doc->path;
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    // A dot counts as the start of an extension when it comes after the last slash. "/tmp/r.xml"
    // gives "/tmp/r.xsl", while "/a.b/rep" keeps its folder and gives "/a.b/rep.xsl".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    p += ".xsl";
    std::snprintf(out, size, "%s", p.c_str());
}

int xml_open_stylesheet(xml_doc* doc) {
    // With a custom stylesheet in place the file must not be overwritten, so this reports success
    // without writing.
    if (doc->flags & XMLF_CUSTOM_XSL) return 0;
    std::string s = xsl_head;
    basic_style(s, doc);
    s += xsl_body;
    // This pattern and the ones that name a section have the same default priority in XSLT, and on
    // such a tie processors commonly take the last match. The general template therefore has to
    // stay ahead of the named ones, or their sections could vanish.
    s += "<xsl:template match=\"/report/*\">\n <!-- Suppress all undefined sections -->\n</xsl:template>\n";
    s += "<xsl:template match=\"/report/page_header\">\n <h1><pre><xsl:apply-templates/></pre></h1>\n</xsl:template>\n";
    s += "<xsl:template match=\"/report/detail\">\n <pre><xsl:apply-templates/></pre>\n</xsl:template>\n";
    s += "<xsl:template match=\"/report/page_detail\">\n <pre><xsl:apply-templates/></pre>\n</xsl:template>\n";
    s += "<xsl:template match=\"/report/page\">\n <center><hr/></center>\n</xsl:template>\n";
    s += "<xsl:template match=\"line\">\n <xsl:apply-templates/>\n</xsl:template>\n";
    // These are the tags xml_open_styles can write. A tag added there needs an entry here;
    // otherwise XSLT's built-in rule shows its text without the style.
    for (const char* e : {"i", "sub", "sup", "u", "b"})
        s += std::string("<xsl:template match=\"") + e + "\">\n\t<" + e + "><xsl:apply-templates/></" + e +
             ">\n</xsl:template>\n";
    s += "<xsl:template match=\"text\">\n\t<xsl:apply-templates/>\n</xsl:template>\n";
    int drills = 0;
    for (const drill_spec* d = doc->drills; d; d = d->next, drills++) {
        std::string name;
        xml_append_name(name, d->field);
        // The "#" address is a placeholder: xsl:attribute replaces an attribute of the same name
        // on the element. A field whose text is 123, with the literal word "show" and a self word,
        // links to talvex:"<data_dir>" "show" "123" "" "" "".
        s += "<xsl:template match=\"" + name + "\">\n\t<a href=\"#" + name +
             "\"><xsl:attribute name=\"href\">talvex:\"<xsl:value-of select=\"/report/report_info/data_dir\"/>\"";
        drill_words(s, d, "text", "");
        s += "</xsl:attribute>\n\t\t<xsl:apply-templates select=\"text\"/>\n\t</a>\n</xsl:template>\n";
    }
    s += "</xsl:stylesheet>\n";
    if (write_stylesheet(doc, s) < 0) return -1;
    // Recorded after the file is written, so after a failure the count still belongs to the
    // previous stylesheet.
    doc->drills_in_xsl = drills;
    return 0;
}

int custom_xsl_copy(xml_doc* doc, const char* name) {
    if (!name || !*name) return 0;
    std::vector<std::string> places = custom_places(doc, "custom_xsl", name, ".xsl");
    if (places.empty()) return 0;
    std::vector<std::string> copy;
    // A file in the working directory or beside the report ends the search. Failing both, the
    // remaining places are collected together and copied in turn over the same target, so a file
    // under LMR replaces one from the program's root.
    if (file_exists(places[0])) copy.push_back(places[0]);
    else if (file_exists(places[1])) copy.push_back(places[1]);
    else {
        for (size_t i = 2; i < places.size(); i++)
            if (file_exists(places[i])) copy.push_back(places[i]);
    }
    if (copy.empty()) return 0;
    char xsl[XML_PATH_MAX + 8];
    xml_stylesheet_path(doc, xsl, sizeof xsl);
    // Holds the outcome of the last copy tried, since that one decides what the target should
    // contain.
    bool ok = false;
    for (const std::string& from : copy) {
        FILE* in = std::fopen(from.c_str(), "r");
        if (!in) {
            msg_printf("Can't open '%s' (errno=%d)", from.c_str(), errno);
            ok = false;
            continue;
        }
        std::string text;
        char block[2048];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, n);
        // Read before fclose, after which the stream may no longer be used.
        bool read_error = std::ferror(in);
        std::fclose(in);
        if (read_error) {
            msg_printf("Can't open '%s' (errno=%d)", from.c_str(), EIO);
            ok = false;
            continue;
        }
        if (write_whole(xsl, text) < 0) {
            msg_printf("Can't create '%s' (errno=%d)", xsl, errno);
            ok = false;
            continue;
        }
        ok = true;
    }
    if (ok) {
        // From here on both stylesheet generators return at once and refresh_stylesheet does
        // nothing, so the copied file stays as it is.
        doc->flags |= XMLF_CUSTOM_XSL;
        doc->flags &= ~XMLF_STALE;
        return 1;
    }
    // The copy failed: the report keeps a stylesheet of its own.
    doc->flags &= ~XMLF_CUSTOM_XSL;
    // Must follow the clearing of XMLF_CUSTOM_XSL, because either generator returns without
    // writing while that flag is set.
    if (doc->flags & XMLF_FULL) xml_full_stylesheet(doc);
    else xml_open_stylesheet(doc);
    return -1;
}

std::string lookup_title(const xml_doc* doc) { return std::string(doc->title, strnlen(doc->title, 59)); }

// ---- the full stylesheet ----

namespace {

std::string ex_units(int n) {
    // A column is 1.2ex wide, counted in whole tenths: 11 columns are 132 tenths, "13.2ex".
    // Integer formatting also keeps a locale's decimal comma out of the CSS.
    int tenths = n * 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%dex", tenths / 10, tenths % 10);
    return buf;
}

void full_style(std::string& s, const xml_doc* doc) {
    if (custom_css_insert(s, doc, doc->form_type[0] > ' ' ? doc->form_type : "") ||
        custom_css_insert(s, doc, lookup_title(doc).c_str()) || custom_css_insert(s, doc, "full-xml"))
        return;
    const char* psz = print_size(doc);
    std::string ps = env_text(psz);
    std::string ds = env_text(env_or("TVXXMLDISPLAYSIZE", "10pt"));
    s += " <style>\n  @media print {\n";
    // Images shrink with the font, 6.7pt being 0.67 of 10pt. The test uses the size as it was
    // before escaping.
    if (std::strcmp(psz, "10pt") != 0) s += "   IMG {zoom: 0.67}\n";
    // STRONG encloses the toggle images written by toggle_image, so hiding it keeps them off
    // paper, where they cannot be clicked.
    s += "   STRONG {display: none}\n   CENTER {page-break-before: always}\n   HR {display: none}\n";
    print_body_rule(s, ps, doc);
    s += "}\n   A {color: black; text-decoration: none}\n  }\n";
    s += "  @media screen {\n   BODY {font-family: \"Courier New\";\n       font-size: " + ds + "; font-weight: 400;\n";
    s += "         line-height: 1.2em; white-space: nowrap";
    if (doc->fg) report_colours(s, doc);
    // Written after the report's colours in the same rule, and in CSS the later declaration wins.
    // On the screen these variables thus override the report's colours, whereas basic_style uses
    // them when the report has none.
    if (const char* v = std::getenv("TVXXMLDETAILFG")) s += "; color: " + env_text(v);
    if (const char* v = std::getenv("TVXXMLDETAILBG")) s += "; background: " + env_text(v);
    s += "}\n  }\n </style>\n";
}

// A section's path with '/' separators.
std::string slash_path(const report_section* sec) {
    std::string p = sec->path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The XPath of a section's element: its mapped components joined by '/'.
std::string element_path(const char* path, size_t from = 0) {
    // "\detail\cust no" gives "/detail/cust_no". Empty components are skipped, so a doubled or
    // trailing separator leaves no empty step in the XPath, and the final NUL completes the last
    // component before the loop ends.
    std::string out, comp;
    for (const char* p = path + from;; p++) {
        if (*p == '\\' || *p == '/' || !*p) {
            if (!comp.empty()) {
                out += '/';
                xml_append_name(out, comp.c_str());
                comp.clear();
            }
            if (!*p) break;
        } else {
            comp += *p;
        }
    }
    return out;
}

// The child's element name relative to its parent.
std::string child_name(const report_section* child) {
    const char* p = std::strrchr(child->path, '\\');
    std::string s;
    xml_append_name(s, p ? p + 1 : child->path);
    return s;
}

// Picks the child sections that begin after the given line of the parent, 0 meaning before its
// first line. Hideable means hidden now or able to be hidden; SF_IN_HIDDEN alone does not count.
// Visible and hideable children are asked for separately because the latter need a block that can
// be toggled.
std::vector<report_section*> children_at(const report_section* sec, int line, bool hideable) {
    std::vector<report_section*> v;
    for (report_section* c = sec->first_child; c; c = c->next_sibling)
        if (c->start_line == line && ((c->flags & (SF_HIDDEN | SF_CAN_HIDE)) != 0) == hideable) v.push_back(c);
    std::reverse(v.begin(), v.end());  // oldest first
    return v;
}

void toggle_image(std::string& s, const report_section* sec, int line) {
    std::vector<report_section*> v = children_at(sec, line, true);
    if (v.empty()) return;
    // The test is a union such as "./a|./b", true when at least one of these elements exists. A
    // parent element without such children thus shows no image.
    s += " <xsl:if test=\"./" + child_name(v[0]);
    for (size_t i = 1; i < v.size(); i++) s += "|./" + child_name(v[i]);
    s += "\">\n <div style=\"left: 0; position: absolute\">\n  <strong><img src=\"";
    xml_append_escaped(s, (v[0]->flags & SF_HIDDEN) ? xsl_open_image : xsl_close_image);
    // The ids are built from the element's tag attribute: tag 7 gives the image I7 and the call
    // ToggleView(S7,I7). apply_children gives the block its S id, so both must keep the same
    // scheme.
    s += "\">\n   <xsl:attribute name=\"id\">I<xsl:value-of select=\"@tag\"/></xsl:attribute>\n";
    s += "   <xsl:attribute name=\"onclick\">ToggleView(S<xsl:value-of select=\"@tag\"/>,I<xsl:value-of "
         "select=\"@tag\"/>)</xsl:attribute>\n  </img></strong>\n </div>\n </xsl:if>\n";
}

void apply_children(std::string& s, const report_section* sec, int line) {
    std::vector<report_section*> vis = children_at(sec, line, false);
    if (!vis.empty()) {
        // One select with the names joined by '|' processes the children in document order.
        // Separate calls would show all sections of one name before those of the next.
        s += " <xsl:apply-templates select=\"./" + child_name(vis[0]);
        for (size_t i = 1; i < vis.size(); i++) s += "|./" + child_name(vis[i]);
        s += "\"/>\n";
    }
    std::vector<report_section*> hid = children_at(sec, line, true);
    if (!hid.empty()) {
        // The display value is written out even for a visible block, because ToggleView compares
        // the inline style with "block". Without it the first click would set "block" and appear
        // to do nothing. The first child's state decides for the whole block, as it does for the
        // image.
        s += (hid[0]->flags & SF_HIDDEN) ? " <div style=\"DISPLAY: none\">" : " <div style=\"DISPLAY: block\">";
        s += "<xsl:attribute name=\"id\">S<xsl:value-of select=\"@tag\"/></xsl:attribute>\n";
        s += " <xsl:apply-templates select=\"./" + child_name(hid[0]);
        for (size_t i = 1; i < hid.size(); i++) s += "|./" + child_name(hid[i]);
        s += "\"/>\n </div>\n";
    }
}

bool has_children_at(const report_section* sec, int line) {
    for (report_section* c = sec->first_child; c; c = c->next_sibling)
        if (c->start_line == line && (c->flags & (SF_HIDDEN | SF_CAN_HIDE))) return true;
    return false;
}

void section_template(std::string& s, xml_doc* doc, report_section* sec) {
    std::string p = slash_path(sec);
    s += "<!-- Section: /report";
    for (char c : p) {
        // Keeps "--" out of the comment: a path "/a--b" is shown as "/a- -b". The template's match
        // below uses the real element names.
        if (c == '-' && s.back() == '-') s += ' ';
        s += c;
    }
    s += " -->\n<xsl:template match=\"/report" + element_path(sec->path) + "\">\n";
    // Remembers whether a wrapper was opened, so that the closing tag at the end is written
    // exactly in those cases.
    bool div = true;
    // Handed on to the drill-down links, which would otherwise take the link colour instead of the
    // section's. It stays empty for a style class, where the custom CSS decides.
    std::string text_colour;
    // The first match wins: a style class, then the section's own colours, then the default band
    // of the page header. Other sections get no wrapper.
    if (sec->style_class[0]) {
        s += " <div class=\"";
        xml_append_escaped(s, sec->style_class);
        s += "\">\n";
    } else if (sec->fg) {
        text_colour = colour_text(sec->fg);
        s += " <div style=\"color:" + text_colour;
        if (sec->bg) s += ";background:" + colour_text(sec->bg);
        s += "\">\n";
    } else if (p == "/page_header") {
        text_colour = env_text(env_or("TVXXMLHEADERFG", "white"));
        // The band is as wide as the report: 132 columns give 158.4ex.
        s += " <div style=\"color:" + text_colour + "; background-color: " +
             env_text(env_or("TVXXMLHEADERBG", "#003399")) + ";width:" + ex_units(doc->width) + "\">\n";
    } else {
        div = false;
    }
    toggle_image(s, sec, 0);
    apply_children(s, sec, 0);
    for (section_line* ln = sec->lines; ln; ln = ln->next) {
        bool image = has_children_at(sec, ln->number);
        toggle_image(s, sec, ln->number);
        for (section_field* f = ln->fields; f; f = f->next) {
            int column = f->column;
            // Makes room for the toggle image at the left edge: a field in column 1 or 2 moves to
            // column 3, which is 2.4ex from the left.
            if (image && column < 3) column = 3;
            s += ' ';
            xml_open_styles(s, f->attr);
            // Fields are placed by position and not by preceding blanks: column 11 starts at
            // 12.0ex. Column 1 is at 0, hence the subtraction.
            s += "<div style=\"left: " + ex_units(column - 1) + "; position: absolute";
            // Right alignment needs a box of known width, so the field's own is given; 8 columns
            // are 9.6ex.
            if (f->attr & PA_RIGHT) s += "; text-align:right; width: " + ex_units(f->width);
            if (f->fg) {
                s += ";color:" + colour_text(f->fg);
                if (f->bg) s += ";background:" + colour_text(f->bg);
            }
            s += "\">";
            if (f->attr & PA_STATIC) {
                // Appended as it stands, since static_text is already escaped and a second pass
                // would show the entities as text.
                s += f->static_text;
            } else {
                if (f->drill) {
                    s += "<a href=\"#" + std::string(f->element) + "\"";
                    if (!text_colour.empty()) s += " style=\"color:" + text_colour + "\"";
                    s += "><xsl:attribute name=\"href\">talvex:\"<xsl:value-of "
                         "select=\"/report/report_info/data_dir\"/>\"";
                    char other[32];
                    // The number names the element that carries the other field's value: drill 7
                    // of the section reads "xtra_drill_07".
                    std::snprintf(other, sizeof other, "xtra_drill_%02d", f->drill->drill_number % 100);
                    drill_words(s, f->drill, ("./" + std::string(f->element)).c_str(), other);
                    s += "</xsl:attribute>\n";
                }
                s += "<xsl:value-of select=\"./" + std::string(f->element) + "\"/>";
                if (f->drill) s += "</a>";
            }
            s += "</div>";
            xml_close_styles(s, f->attr);
            s += '\n';
            // The last column the field covers, such as 18 for column 11 and width 8. It starts
            // from the field's own column, not the one shifted for the image, and real_width is
            // raised but not lowered. Generating the stylesheet thus also measures the report.
            int end = f->column + f->width - 1;
            if (end > doc->real_width) doc->real_width = end;
        }
        // The fields are positioned absolutely and take no room in the text flow, so this break is
        // what moves the next line down. Children that begin after this line follow it.
        s += " <br/>\n";
        apply_children(s, sec, ln->number);
    }
    if (div) s += " </div>\n";
    s += "</xsl:template>\n";
}

}  // namespace

int xml_full_stylesheet(xml_doc* doc) {
    if (doc->flags & XMLF_CUSTOM_XSL) return 0;
    std::vector<report_section*> v;
    for (report_section* r = doc->sections; r; r = r->next) v.push_back(r);
    // Sorted by path, a parent comes ahead of its children, since a string sorts before its own
    // extensions. The order in which sections were first met does not affect the stylesheet.
    std::sort(v.begin(), v.end(),
              [](const report_section* a, const report_section* b) { return std::strcmp(a->path, b->path) < 0; });
    doc->sections = nullptr;
    // Relinks the report's list in the sorted order from the back, so that the last section ends
    // up with a null next. The change outlasts this call; the parent and child links are not
    // touched.
    for (size_t i = v.size(); i-- > 0;) {
        v[i]->next = doc->sections;
        doc->sections = v[i];
    }
    std::string s = xsl_head;
    full_style(s, doc);
    s += " <!-- Script to open/close drill down blocks -->\n <script>\n  function ToggleView (row_id, image_id)\n";
    s += "   {\n   if (row_id.style.display == \"block\")\n";
    // After hiding the block the image changes to the open one, so it shows what the next click
    // does. The first image written by toggle_image follows the same rule.
    s += "    { row_id.style.display = \"none\"; image_id.src = \"";
    xml_append_escaped(s, xsl_open_image);
    s += "\" }\n   else\n    { row_id.style.display = \"block\"; image_id.src = \"";
    xml_append_escaped(s, xsl_close_image);
    s += "\" }\n   }\n </script>\n";
    s += xsl_body;
    // As in the basic stylesheet, the general template precedes those that name an element, so
    // that the named ones win a tie in priority.
    s += "<!-- Suppress all undefined sections -->\n<xsl:template match=\"/report/*\">\n</xsl:template>\n";
    s += "<!-- Process a page break -->\n<xsl:template match=\"/report/page\">\n <CENTER><HR/></CENTER>\n"
         "</xsl:template>\n";
    s += "<!-- Process a soft (auto generated) page break -->\n<xsl:template match=\"/report/soft_page\">\n"
         " <CENTER><HR/></CENTER>\n</xsl:template>\n";
    s += "<!-- Process a soft line break (skip to) -->\n<xsl:template match=\"/report/br\">\n <br/>\n"
         "</xsl:template>\n";
    // Must run before the stylesheet is complete for another reason too: it updates real_width
    // through the fields it writes.
    for (report_section* r : v) section_template(s, doc, r);
    s += "</xsl:stylesheet>\n";
    return write_stylesheet(doc, s);
}
