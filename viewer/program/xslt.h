// The one XSLT call of the viewer: a page file transformed with a report stylesheet into an
// HTML file by the Xalan-C transformer in this process, with the output post-processed on its
// way to the file (one line feed per line end, no-break spaces as "&nbsp;").
#pragma once

#include <cstdio>
#include <string>

// The XSLT processor and the parser platform beneath it, initialised while an object lives
// (nested objects are fine); the program holds one for its whole run.
struct xslt_platform {
    xslt_platform();
    ~xslt_platform();
    xslt_platform(const xslt_platform&) = delete;
    xslt_platform& operator=(const xslt_platform&) = delete;
};

struct transform_request {
    std::string xml, xsl, html;
    std::string error;
};

// The transformer's output on its way to the file.
class html_output_sink {
public:
    explicit html_output_sink(std::FILE* f) : f_(f) {}
    // Writes one chunk of the transformer's output; the count handled (the whole chunk).
    size_t write(const char* data, size_t length);
    // Writes a first byte of a pair still held back when the output ends.
    void finish();
    void flush() { std::fflush(f_); }

private:
    std::FILE* f_;
    unsigned char last_ = 0;
    bool held_c2_ = false;  // a chunk ended with the first byte of a no-break space
};

// 0 on success; failure throws TalvexXMLException with the transformer's error text (also left
// in the request's error text).
int xslt_transform(transform_request& req);
// The same turning failures into the error text (empty on success).
void transform_plain(const std::string& xml, const std::string& xsl, const std::string& html, std::string& error);
