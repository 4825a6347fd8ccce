/*
 * Transforms a page file with a stylesheet through Xalan and cleans the HTML on its way to disk.
 * Xalan hands its output in chunks to output_chunk, which passes them to an html_output_sink; the
 * sink remembers how a chunk ended, because a line end or a two-byte character can be split
 * between two chunks. Failures leave xslt_transform as exceptions, and transform_plain turns them
 * into an error text.
 */
#include "viewer/program/xslt.h"

#include "viewer/program/sax.h"

#include <mutex>
#include <unistd.h>

#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

using xalanc::XalanTransformer;
using xalanc::XSLTInputSource;

namespace {
std::mutex platform_lock;
int platform_users = 0;

CallbackSizeType output_chunk(const char* data, CallbackSizeType length, void* handle) {
    return static_cast<html_output_sink*>(handle)->write(data, length);
}
void output_flush(void* handle) { static_cast<html_output_sink*>(handle)->flush(); }
}  // namespace

xslt_platform::xslt_platform() {
    std::lock_guard<std::mutex> hold(platform_lock);
    // Only the first object initialises and only the last one terminates. The lock is held
    // throughout, so a second thread cannot go on before the libraries are ready.
    if (platform_users++ == 0) {
        xercesc::XMLPlatformUtils::Initialize();
        XalanTransformer::initialize();
    }
}

xslt_platform::~xslt_platform() {
    std::lock_guard<std::mutex> hold(platform_lock);
    if (--platform_users == 0) {
        // Shutdown runs in reverse order, as Xalan builds on Xerces.
        XalanTransformer::terminate();
        xercesc::XMLPlatformUtils::Terminate();
        XalanTransformer::ICUCleanUp();
    }
}

size_t html_output_sink::write(const char* data, size_t length) {
    if (length == 0) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(length + 16);
    size_t i = 0;
    // With chunks "a\r" and "\nb", the first wrote "a" and a line feed, so the second must write
    // just "b".
    if (last_ == '\r' && p[0] == '\n') i = 1;  // the pair was written as one line feed
    if (held_c2_) {
        // the second byte of a pair that the previous chunk began
        held_c2_ = false;
        if (i < length && p[i] == 0xA0) out += "&nbsp;", ++i;
        else if (i < length && p[i] == 0x99) out += "&#153;", ++i;
        else out += '\xC2';
    }
    last_ = p[length - 1];
    for (; i < length; ++i) {
        unsigned char c = p[i];
        bool more = i + 1 < length;
        if (c == '\r') {
            // In a CR LF pair the CR is dropped and the LF copied by the next round; a lone CR, or
            // one ending the chunk, becomes LF at once.
            if (!(more && p[i + 1] == '\n')) out += '\n';
        } else if (c == 0xC2 && more && p[i + 1] == 0xA0) {
            out += "&nbsp;", ++i;
        } else if (c == 0xC2 && more && p[i + 1] == 0x99) {
            out += "&#153;", ++i;
        } else if (c == 0xC2 && !more) {
            held_c2_ = true;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (!out.empty()) std::fwrite(out.data(), 1, out.size(), f_);
    // Reports the input length, not the bytes written, because the replacements change the size.
    return length;
}

void html_output_sink::finish() {
    if (held_c2_) std::fputc(0xC2, f_);
    held_c2_ = false;
}

int xslt_transform(transform_request& req) {
    ::unlink(req.html.c_str());
    std::FILE* f = std::fopen(req.html.c_str(), "w");
    if (!f) {
        req.error = "Can't create file " + req.html + ".";
        throw TalvexXMLException(req.error);
    }
    xslt_platform platform;
    int rc;
    std::string last_error;
    {
        html_output_sink sink(f);
        XalanTransformer transformer;
        transformer.setEntityResolver(&no_outside_entities());
        XSLTInputSource xsl(req.xsl.c_str());
        XSLTInputSource xml(req.xml.c_str());
        rc = transformer.transform(xml, xsl, &sink, output_chunk, output_flush);
        sink.finish();
        // The message belongs to the transformer, so it is copied before the block ends and
        // destroys it.
        if (rc != 0 && transformer.getLastError()) last_error = transformer.getLastError();
    }
    std::fclose(f);
    if (rc != 0) {
        // The request keeps at most 1023 characters, while the exception carries the whole text.
        if (!last_error.empty()) req.error = last_error.substr(0, 1023);
        throw TalvexXMLException(last_error);
    }
    return 0;
}

void transform_plain(const std::string& xml, const std::string& xsl, const std::string& html, std::string& error) {
    error.clear();
    transform_request req{xml, xsl, html, {}};
    guarded_parse(error, "Find error in creating html pages.", [&] { xslt_transform(req); });
}
