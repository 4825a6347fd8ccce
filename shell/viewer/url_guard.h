// What report pages may load: their own files in the work folder or the report's folder and
// the images of the mapped image address; nothing from the network and no other file. Pages
// run their own scripts and nothing else. Every refused request is recorded.
#pragma once

#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>

#include <mutex>
#include <string>
#include <vector>

class QWebEngineProfile;

// True when path names a file inside folder: both made absolute and cleaned, and for a file
// that exists the links followed, so that neither ".." nor a link leads out.
bool path_inside_folder(const std::string& folder, const std::string& path);

class viewer_url_guard : public QWebEngineUrlRequestInterceptor {
public:
    explicit viewer_url_guard(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}
    void set_folders(const std::vector<std::string>& folders);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // The decision for one address: true served, false refused.
    bool allows(const QUrl& url) const;
    QStringList refused() const;  // every refused address, in order
    QStringList served() const;

private:
    mutable std::mutex m_;
    std::vector<std::string> folders_;
    QStringList refused_, served_;
};

// Serves the files mapped to the image address ("talvex:image/...").
class image_scheme_handler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Before the application object exists: the image address's scheme registered, the web
// engine's contexts shared, and Chromium's sandbox off when the process runs as root.
void register_viewer_schemes();
// A private profile (nothing kept on disk) with the guard and the image handler, and the
// settings of the viewer's pages: scripts on, no plugins, no remote access, no new windows.
QWebEngineProfile* make_viewer_profile(QObject* parent, viewer_url_guard* guard);
// The run's profile: a guard owned by parent that lets pages read the work folder and the
// report's folder (the report's own when the run names none), and its profile.
QWebEngineProfile* make_run_profile(QObject* parent, viewer_url_guard*& guard);
