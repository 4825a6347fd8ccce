/*
 * Decides request by request what a report page may load. make_run_profile() creates a guard with
 * the run's folders, and make_viewer_profile() attaches it to a web engine profile, whose requests
 * then pass through interceptRequest() to allows(). An image address that is let through is
 * answered by image_scheme_handler from the image cache. The mutex covers the folder list and the
 * two record lists.
 */
#include "shell/viewer/url_guard.h"

#include "viewer/common/image_cache.h"
#include "viewer/program/run_state.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <cstdlib>
#include <unistd.h>

namespace {
const char* const image_scheme = "talvex";

// Works on the text alone: "/a/b/../c" becomes "/a/c", and links are not followed.
std::string clean_absolute(const std::string& p) {
    return QDir::cleanPath(QFileInfo(QString::fromStdString(p)).absoluteFilePath()).toStdString();
}
}  // namespace

bool path_inside_folder(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    std::string f = clean_absolute(folder), p = clean_absolute(path);
    // The closing slash makes the comparison end at a folder boundary, so "/work" does not match
    // "/work2/x". The root already ends with one.
    if (f != "/") f += "/";
    // The path must be longer than the folder, so the folder itself does not count as inside.
    if (p.size() <= f.size() || p.compare(0, f.size(), f) != 0) return false;
    // a link inside the folder that leads out of it does not count
    QFileInfo real(QString::fromStdString(p));
    // Both sides are resolved, since the folder may itself be reached through a link. A path that
    // does not exist is judged by its text alone.
    if (real.exists()) {
        std::string rf = QFileInfo(QString::fromStdString(folder)).canonicalFilePath().toStdString() + "/";
        std::string rp = real.canonicalFilePath().toStdString();
        return rp.size() > rf.size() && rp.compare(0, rf.size(), rf) == 0;
    }
    return true;
}

// Replaces the earlier list. With no folder left every file address is refused.
void viewer_url_guard::set_folders(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> l(m_);
    folders_.clear();
    for (const auto& f : folders)
        if (!f.empty()) folders_.push_back(f);
}

bool viewer_url_guard::allows(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    // For "talvex:image/a.png" the path is "image/a.png", without a leading slash.
    if (scheme == image_scheme) return url.path().startsWith("image/");
    if (scheme == "data" || url.toString() == "about:blank") return true;  // nothing leaves the page
    if (scheme != "file" || !url.host().isEmpty()) return false;
    const std::string path = url.toLocalFile().toStdString();
    std::lock_guard<std::mutex> l(m_);
    for (const auto& f : folders_)
        if (path_inside_folder(f, path)) return true;
    return false;
}

void viewer_url_guard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    // allows() takes the mutex itself, and it is not recursive, so the lock below may only be
    // taken after this call has returned.
    const bool ok = allows(url);
    {
        std::lock_guard<std::mutex> l(m_);
        (ok ? served_ : refused_).append(url.toString());
    }
    if (!ok) info.block(true);
}

QStringList viewer_url_guard::refused() const {
    // The caller gets a copy made under the lock and can read it while further requests are
    // recorded.
    std::lock_guard<std::mutex> l(m_);
    return refused_;
}

QStringList viewer_url_guard::served() const {
    std::lock_guard<std::mutex> l(m_);
    return served_;
}

void image_scheme_handler::requestStarted(QWebEngineUrlRequestJob* job) {
    std::string bytes;
    const std::string address = job->requestUrl().toString().toStdString();
    if (!serve_cached_image(address, bytes)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    // A child of the job, so the data outlives this call and goes when the job goes.
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    buffer->open(QIODevice::ReadOnly);
    const QString name = job->requestUrl().path().toLower();
    // Judged by the ending of the name; whatever is neither gif nor png is sent as jpeg.
    QByteArray type = name.endsWith(".gif") ? "image/gif" : name.endsWith(".png") ? "image/png" : "image/jpeg";
    job->reply(type, buffer);
}

void register_viewer_schemes() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium refuses to start as root with its sandbox on.
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // An unknown name gives a scheme with an empty name, so this is true only when the scheme is
    // registered already.
    if (QWebEngineUrlScheme::schemeByName(image_scheme).name() == image_scheme) return;
    QWebEngineUrlScheme scheme(image_scheme);
    // Path syntax means an address without a host, just the scheme and a path, which is the form
    // allows() tests.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* make_viewer_profile(QObject* parent, viewer_url_guard* guard) {
    auto* profile = new QWebEngineProfile(parent);  // off the record: no cache or cookies on disk
    profile->setUrlRequestInterceptor(guard);
    // The profile owns the handler, but it only points at the guard, which must live as long as
    // requests are made.
    profile->installUrlSchemeHandler(image_scheme, new image_scheme_handler(profile));
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // the guard decides which
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    return profile;
}

QWebEngineProfile* make_run_profile(QObject* parent, viewer_url_guard*& guard) {
    guard = new viewer_url_guard(parent);
    // With no folder named, "/r/a.xml" gives "/r". If both are empty the name stays empty and
    // set_folders() drops it.
    std::string report_folder = the_view.run.report_folder;
    if (report_folder.empty() && !the_view.run.xml_path.empty())
        report_folder = QFileInfo(QString::fromStdString(the_view.run.xml_path)).absolutePath().toStdString();
    guard->set_folders({the_view.work_folder, report_folder});
    return make_viewer_profile(parent, guard);
}
