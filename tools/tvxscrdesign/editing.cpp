// External editing and printing of the painted text. The editor works on a private copy of the
// lines; they come back only when the editor changed them.
#include "tools/tvxscrdesign/editing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/keywords.h"
#include "foundation/process.h"
#include "format/op_layout.h"
#include "reports/rpt_ctx.h"
#include "screen/msg.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/placement.h"
#include "tools/tvxscrdesign/reader.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/workfiles.h"

namespace painter {

namespace {

// A file that cannot be opened gives an empty string, so callers cannot tell it from an empty
// file.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each line keeps its newline, and a last line without one gets it: "a\nb" gives "a\n" and "b\n".
// An empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t s = 0; s < text.size();) {
        size_t nl = text.find('\n', s);
        if (nl == std::string::npos) {
            out.push_back(text.substr(s) + "\n");
            break;
        }
        out.push_back(text.substr(s, nl - s + 1));
        s = nl + 1;
    }
    return out;
}

}  // namespace

bool run_editor(const std::string& file) {
    const char* edit = std::getenv("EDIT");
    install_root_once();
    // An unset or empty EDIT selects the tvxtext program of the installation. The value of EDIT is
    // handed on as one argument and not split into words here.
    std::string program = edit && *edit ? edit : std::string(tvx_bin_dir()) + "tvxtext";
    const char* args[] = {program.c_str(), file.c_str(), nullptr};
    int status = edit && *edit ? run_command_term(args) : run_command_wait(args);
    status_flush();
    // Only a negative status counts as failure; an editor that ends with a positive status is
    // taken to have run.
    return status >= 0;
}

namespace {

// The editor run on `text` in a new work file named after `prefix`: *edited gets what the file
// holds after it (the text itself when writing the file or the editor failed). False when no
// work file could be made; *path names the file either way.
bool edit_in_work_file(const char* prefix, const std::string& text, std::string* edited, std::string* path) {
    int fd = make_temp_file(prefix, path);
    if (fd < 0) return false;
    // A short write counts as failed, so the editor is not started on a cut-off copy and *edited
    // keeps the full text.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    *edited = text;
    if (ok && run_editor(*path)) *edited = file_text(*path);
    ::unlink(path->c_str());
    return true;
}

}  // namespace

// Replaces the lines from `from` up to but not including `to`, both 0-based. `to` may lie past the
// end, but `from` must not, since it is used unchecked to copy the lines before the range. Returns
// 0 only when no work file could be made.
int edit_lines(int from, int to) {
    std::string old;
    for (int l = from; l < to && l < int(pm.src_lines.size()); ++l) old += pm.src_lines[size_t(l)];
    std::string p3, edited;
    if (!edit_in_work_file("P3", old, &edited, &p3)) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s' -%s %d", msg_text(19142), p3.c_str(), msg_text(19124), errno);
        paint_msg(text);
        return 0;
    }
    // Also the way out when the editor failed, as the text then comes back unchanged; nothing is
    // shifted or reloaded.
    if (edited == old) return 1;
    size_t count = pm.src_lines.size();
    std::vector<std::string> lines(pm.src_lines.begin(), pm.src_lines.begin() + from);
    for (std::string& l : split_lines(edited)) lines.push_back(std::move(l));
    lines.insert(lines.end(), pm.src_lines.begin() + std::min<long>(to, long(count)), pm.src_lines.end());
    pm.src_lines = std::move(lines);
    // Three lines replaced by five give 2, and the objects after the painted one move down by that
    // much. Without this their stored line numbers would no longer fit the text.
    int delta = int(pm.src_lines.size()) - int(count);
    if (delta) shift_following(delta);
    // The edit may have changed more than the painter's items: the whole file is read again
    // when the object is written back.
    split.rebuild_needed = true;
    ld.found_item = 0;
    reload_object();
    text_changed = 1;
    ed.redraw = true;
    return 1;
}

// Chooses the lines by the item under the cursor: its statement, the confirm part, or the whole
// text when the position is empty.
void edit_statement() {
    uint16_t v = pm.canvas[ed.cursor_row][ed.cursor_col];
    uint16_t kind = v & KIND_MASK;
    int from = 0, to = int(pm.src_lines.size());
    if (kind == ITEM_CONFIRM) {
        // The confirm part starts on the line seek_detail_end reports and runs through the first
        // END CONFIRM token from there on. If there is none, `to` keeps its first value and the
        // range reaches the end of the text.
        int line, col;
        seek_detail_end(&line, &col);
        from = line;
        for (const text_token& t : object_tokens())
            if (t.line >= line && tok_is(t.tok, KW_END_CONFIRM)) {
                to = t.line + 1;
                break;
            }
    } else if (v) {
        if (!find_stmt(v & ITEM_INDEX_MASK, kind)) return;
        from = cl.stmt_line;
        to = stmt_end_line(cl.stmt_line, cl.stmt_col) + 1;
    }
    edit_lines(from, to);
}

int edit_external(const std::string& work, int index) {
    // Read before any editing, since with a negative index the editor works on this very file and
    // the old text is needed for the comparison.
    std::string whole = file_text(work);
    if (index < 0) {
        struct stat before {}, after {};
        stat(work.c_str(), &before);
        if (!run_editor(work)) return 1;
        stat(work.c_str(), &after);
        // A changed modification time is enough for a new scan, even if the text is the same.
        if (file_text(work) != whole || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
            before.st_mtim.tv_nsec != after.st_mtim.tv_nsec)
            scan_file(work);
        return 1;
    }
    if (index >= int(pm.objects.size())) return 0;
    // The object's lines, and the text before and after them.
    std::vector<std::string> lines = split_lines(whole);
    // Object lines count from 1 and the vector from 0. `next` is the first line after the object,
    // or the line count for the last object.
    int first = pm.objects[size_t(index)].line - 1;
    int next = index + 1 < int(pm.objects.size()) ? pm.objects[size_t(index) + 1].line - 1 : int(lines.size());
    // The stored positions must still fit the work copy; if they do not, the object cannot be cut
    // out and the file is left alone.
    if (first < 0 || first > int(lines.size()) || next > int(lines.size()) || next < first) {
        painter_status(msg_text(19129));
        return 0;
    }
    std::string head, object, tail;
    for (int n = 0; n < int(lines.size()); ++n) (n < first ? head : n < next ? object : tail) += lines[size_t(n)];
    std::string p1, edited;
    if (!edit_in_work_file("P1", object, &edited, &p1)) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s' - %s %d", msg_text(19127), p1.c_str(), msg_text(19124), errno);
        painter_status(text);
        return 0;
    }
    if (edited == object) return 1;
    // Without this newline the object's last line would run into the first line of the tail. An
    // emptied text stays empty and so removes the object.
    if (!edited.empty() && edited.back() != '\n') edited += '\n';
    // The work copy replaced whole, so that it is the old or the new text whatever happens.
    if (!replace_file_text(work, head + edited + tail)) {
        char text[600];
        std::snprintf(text, sizeof text, "%s - '%s' %s", msg_text(19138), work.c_str(), msg_text(19139));
        painter_status(text);
        return 0;
    }
    // The edit may have moved or changed the objects, so they are read again from the new text.
    scan_file(work);
    return 1;
}

int spool_source(int index) {
    if (index < 0 || index >= int(pm.objects.size())) return 0;
    std::ifstream in(split.work.empty() ? std::string() : split.work, std::ios::binary);
    if (!in) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s' - %s %d", msg_text(19109), split.work.c_str(), msg_text(19124), errno);
        painter_status(text);
        return 0;
    }
    int first = pm.objects[size_t(index)].line;
    // 0 means that no object follows, and printing then goes on to the end of the file.
    int next = index + 1 < int(pm.objects.size()) ? pm.objects[size_t(index) + 1].line : 0;
    xml_report r;
    r.flags |= REPF_NO_XML;
    if (open_spool(&r, msg_text(19134)) != 0) {
        char text[600];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(19133), r.path);
        painter_status(text);
        free_line_buffers(&r);
        return 0;
    }
    std::string line;
    bool ok = true;
    // n counts from 1 to match the objects' line numbers. A failed spool call clears ok, which
    // ends both loops.
    for (int n = 1; ok && std::getline(in, line); ++n) {
        if (n < first) continue;
        if (next && n >= next) break;
        // Pieces of at most 199 characters, each a printed line; a tab is eight blanks.
        for (size_t at = 0; ok && (at < line.size() || (at == 0 && line.empty())); at += 199) {
            // A line of 450 characters gives pieces of 199, 199 and 52.
            std::string piece = line.substr(at, 199), shown;
            for (char c : piece) shown += c == '\t' ? std::string(8, ' ') : std::string(1, c);
            // The page is changed before a piece that would fall below its depth; a depth of 0
            // means no page changes.
            if (r.depth > 0 && r.line > r.depth) ok = spool_newpage(&r, 0) == 0;
            char* chars = r.line_chars();
            // Tabs can make a piece longer than the 199 characters cut, so the copy stops at the
            // report's width and the rest of that piece is not printed.
            for (int i = 0; i < r.width && size_t(i) < shown.size(); ++i) chars[i] = shown[size_t(i)];
            ok = ok && spool_line(&r) == 0 && spool_newline(&r, 1) == 0;
            if (line.empty()) break;
        }
    }
    // The spool is closed after a failure as well, before either message is shown.
    close_xml_spool(&r);
    char text[600];
    if (!ok) {
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(19133), last_spool_name);
        painter_status(text);
        return 0;
    }
    std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(19135), last_spool_name, msg_text(19136));
    painter_status(text);
    return 1;
}

}  // namespace painter
