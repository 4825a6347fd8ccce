/*
 * Packs a stylesheet and a report XML into one text file and splits such a file again, using a
 * fixed separator line as the boundary. Writing puts out stylesheet, separator and XML in that
 * order; reading sends each piece to the current output and switches that output when the
 * separator turns up. Both directions clear the error text first, because an empty text is their
 * sign of success.
 */
#include "viewer/program/tqr.h"

#include "viewer/common/text_file.h"

#include <cstdio>
#include <memory>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const tqr_separator =
    "****** This is seaprate line for xsl file and xml file in TQR file. 123456789 ******";

namespace {

constexpr size_t separator_size = 84;

bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool is_separator(const std::string& piece) {
    // Only the first 84 characters count, and case is ignored, so a line end or other text after
    // them does not matter. The size test turns shorter pieces away.
    return piece.size() >= separator_size && strncasecmp(piece.c_str(), tqr_separator, separator_size) == 0;
}

}  // namespace

void write_tqr(const temp_file_set& package, std::string& error) {
    error.clear();
    if (package.packed_file.empty()) return void(error = "Can't find tqr file.");
    // Both inputs are looked for before the output is created, so a missing one leaves an earlier
    // packed file as it was.
    if (!exists(package.xsl_file)) return void(error = "Can't find xslfile.");
    if (!exists(package.xml_file)) return void(error = "Can't find xmlfile.");
    text_in xsl(package.xsl_file);
    if (!xsl.ok()) return void(error = "Can't open file " + package.xsl_file + " to read.");
    text_out out(package.packed_file);
    if (!out.ok()) return void(error = "Can't create file " + package.packed_file + " to write.");
    std::string piece;
    while (xsl.next(piece)) out.put(piece);
    // A stylesheet without a final line end still keeps the separator on a line of its own, or
    // the reader would take the whole file for the stylesheet.
    if (!out.at_line_start()) out.put("\n");
    out.put(std::string(tqr_separator) + "\n");
    text_in xml(package.xml_file);
    if (!xml.ok()) {
        // A package without its XML part must not stay behind, so the output is closed and
        // removed.
        out.close();
        ::unlink(package.packed_file.c_str());
        return void(error = "Can't open file " + package.xml_file + " to read.");
    }
    while (xml.next(piece)) out.put(piece);
}

void read_tqr(const std::string& packed, const std::string& xml_path, const std::string& xsl_path,
              std::string& error) {
    error.clear();
    if (!exists(packed)) return void(error = "Can't find tqr file.");
    if (xsl_path.empty()) return void(error = "Can't get xsl file name.");
    if (xml_path.empty()) return void(error = "Can't get xml file name.");
    text_in in(packed);
    if (!in.ok()) return void(error = "Can't open file(" + packed + ") to read.");
    auto out = std::make_unique<text_out>(xsl_path);
    if (!out->ok()) return void(error = "Can't create xsl file " + xsl_path + ".");
    std::string piece;
    while (in.next(piece)) {
        if (is_separator(piece)) {
            // The assignment destroys the stylesheet's writer, so later pieces go to the XML file.
            // The separator itself is written to neither.
            out = std::make_unique<text_out>(xml_path);
            if (!out->ok()) {
                ::unlink(xsl_path.c_str());
                return void(error = "Can't create xml file " + xml_path + ".");
            }
            continue;
        }
        out->put(piece);
    }
}

void copy_text_file(const std::string& destination, const std::string& source, std::string& error) {
    static const text_copy_texts texts = {"Can't find source file.", "Can't create new file.",
                                          "Can't open file(%s) to read.", "Can't create %s."};
    copy_text_lines(destination, source, texts, error);
}
