#pragma once
// A browser in a private session (an X server, or a Wayland compositor with Chromium on its
// Wayland platform) showing the comment page (pages/showroom.html), titled "SHOWROOM <name>".
// Chromium serves the whole run, a window of its own for each page name. Firefox ESR shows the one
// page it was started with: without a session bus a second start cannot reach the running browser.
// What the pages did is read back from the console lines the browser prints (Chromium on stderr,
// Firefox on stdout).

#include "support/x_session.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumicue::e2e {

template <typename Session> class BasicShowroomBrowser {
public:
    struct Event {
        std::string kind; // COMMENT, PASTE, TAB, KEY, FROZEN, THAWED, READY
        std::string page;
        std::string text;
    };

    enum class Engine { Chromium, Firefox };

    BasicShowroomBrowser(Session& session, std::filesystem::path dir, std::string page,
                         Engine engine = Engine::Chromium)
        : session_(session), engine_(engine), dir_(std::move(dir)), page_(std::move(page)) {
        if (engine_ == Engine::Firefox)
            program_ = "firefox-esr";
    }
    BasicShowroomBrowser(const BasicShowroomBrowser&) = delete;
    BasicShowroomBrowser& operator=(const BasicShowroomBrowser&) = delete;
    ~BasicShowroomBrowser() {
        session_.stop(pid_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // More command-line arguments for the browser (before the page).
    void addArguments(std::vector<std::string> arguments) {
        for (std::string& a : arguments)
            extra_.push_back(std::move(a));
    }

    // Chromium's window system ("x11", "wayland").
    void setOzonePlatform(std::string name) { ozone_ = std::move(name); }

    // The browser's own process (its helpers are its descendants); 0 before start().
    pid_t pid() const { return pid_; }

    bool installed() const {
        return Session::installed(program_) || access(program_.c_str(), X_OK) == 0;
    }

    // Starts the browser with a first page and waits until the page is ready. Returns why not.
    std::optional<std::string> start(const std::string& name = "start",
                                     const std::string& query = {}) {
        if (!installed())
            return program_ + " is not installed";
        std::error_code error;
        std::filesystem::create_directories(dir_ / "profile", error);
        if (error)
            return "no folder for the profile: " + error.message();
        if (engine_ == Engine::Firefox && !writeFirefoxPrefs())
            return "the profile's user.js could not be written";
        log_ = dir_ / "browser.log";
        // The shell only routes the console into the log, then becomes the browser itself.
        const std::string route = engine_ == Engine::Firefox ? ">>\"$log\" 2>&1" : "2>>\"$log\"";
        std::vector<std::string> argv = {"sh", "-c", "log=$1; shift; exec \"$@\" " + route, "sh",
                                         log_.string()};
        const std::vector<std::string> browser = command(name, query);
        argv.insert(argv.end(), browser.begin(), browser.end());
        pid_ = session_.launch(argv);
        if (pid_ <= 0)
            return program_ + " could not be started";
        // A first start builds the profile: slow on a loaded machine.
        if (!Session::waitFor([&] { return !events(name, "READY").empty(); },
                              std::chrono::seconds(60)))
            return program_ + " showed no page; its log ends: " + logTail();
        return std::nullopt;
    }

    // Opens the page in a new window of the running Chromium; the query sets the page's options
    // ("freeze=2&ms=3000"). True once the page is ready.
    bool open(const std::string& name, const std::string& query = {}) {
        // A second start with the same profile hands the page to the running browser and ends.
        session_.launch(command(name, query));
        return Session::waitFor([&] { return !events(name, "READY").empty(); },
                                std::chrono::seconds(30));
    }

    // What the named page reported, in order; only events of this kind when one is given.
    std::vector<Event> events(const std::string& page, const std::string& kind = {}) const {
        QFile f(QString::fromStdString(log_.string()));
        std::vector<Event> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Chromium: [pid:tid:time:INFO:CONSOLE:42] "KIND page text", source: file:///… (42)
            // Firefox:  console.log: "KIND page text"
            if (!line.contains(":CONSOLE") && !line.startsWith("console.log: "))
                continue;
            const qsizetype open = line.indexOf('"');
            const qsizetype close = line.indexOf('"', open + 1);
            if (open < 0 || close < 0)
                continue;
            const QList<QByteArray> fields = line.mid(open + 1, close - open - 1).split(' ');
            if (fields.size() != 3)
                continue;
            Event e{fields[0].toStdString(), fields[1].toStdString(),
                    QUrl::fromPercentEncoding(fields[2]).toStdString()};
            if (e.page == page && (kind.empty() || e.kind == kind))
                out.push_back(std::move(e));
        }
        return out;
    }

    std::vector<std::string> comments(const std::string& page) const {
        std::vector<std::string> texts;
        for (const Event& e : events(page, "COMMENT"))
            texts.push_back(e.text);
        return texts;
    }

    std::string logTail() const {
        QFile f(QString::fromStdString(log_.string()));
        if (!f.open(QIODevice::ReadOnly))
            return "(no log)";
        return f.readAll().right(600).toStdString();
    }

private:
    std::vector<std::string> command(const std::string& name, const std::string& query = {}) {
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(page_));
        url.setQuery(QString::fromStdString("name=" + name + (query.empty() ? "" : "&" + query)));
        std::vector<std::string> argv;
        if (engine_ == Engine::Firefox)
            argv = {program_, "-profile", (dir_ / "profile").string(), "-no-remote"};
        else
            argv = {program_, "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                    "--disable-gpu", "--disable-extensions", "--disable-background-networking",
                    "--disable-dev-shm-usage", "--disable-features=Translate",
                    // Pages behind another window keep their own pace.
                    "--disable-background-timer-throttling",
                    "--disable-backgrounding-occluded-windows", "--disable-renderer-backgrounding",
                    "--password-store=basic", "--ozone-platform=" + ozone_,
                    "--enable-logging=stderr", "--user-data-dir=" + (dir_ / "profile").string()};
        argv.insert(argv.end(), extra_.begin(), extra_.end());
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        if (engine_ == Engine::Firefox) {
            argv.push_back("--new-window");
            argv.push_back(address);
        } else {
            argv.push_back("--app=" + address);
        }
        return argv;
    }

    // A fresh profile starts on the page alone: no first-run tabs, no notices, nothing fetched,
    // no slow-script bar over a frozen page, and the pages' console on stdout.
    bool writeFirefoxPrefs() const {
        QFile f(QString::fromStdString((dir_ / "profile" / "user.js").string()));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const char* const prefs[] = {
            R"("browser.shell.checkDefaultBrowser", false)",
            R"("browser.startup.homepage_override.mstone", "ignore")",
            R"("startup.homepage_welcome_url", "")",
            R"("startup.homepage_welcome_url.additional", "")",
            R"("browser.aboutwelcome.enabled", false)",
            R"("datareporting.policy.dataSubmissionEnabled", false)",
            R"("datareporting.policy.firstRunURL", "")",
            R"("datareporting.healthreport.uploadEnabled", false)",
            R"("toolkit.telemetry.reportingpolicy.firstRun", false)",
            R"("browser.sessionstore.resume_from_crash", false)",
            R"("network.captive-portal-service.enabled", false)",
            R"("network.connectivity-service.enabled", false)",
            R"("app.normandy.enabled", false)",
            R"("app.update.enabled", false)",
            R"("extensions.update.enabled", false)",
            R"("browser.search.update", false)",
            R"("browser.safebrowsing.malware.enabled", false)",
            R"("browser.safebrowsing.phishing.enabled", false)",
            R"("browser.safebrowsing.downloads.enabled", false)",
            R"("dom.max_script_run_time", 0)",
            R"("devtools.console.stdout.content", true)",
        };
        for (const char* pref : prefs)
            f.write(QByteArray("user_pref(") + pref + ");\n");
        return f.error() == QFileDevice::NoError;
    }

    Session& session_;
    Engine engine_;
    // LUMICUE_CHROMIUM names another build, as for the overlay page test.
    std::string program_ = std::getenv("LUMICUE_CHROMIUM") && *std::getenv("LUMICUE_CHROMIUM")
                               ? std::getenv("LUMICUE_CHROMIUM")
                               : "chromium";
    std::filesystem::path dir_;
    std::string page_;
    std::filesystem::path log_;
    std::vector<std::string> extra_;
    std::string ozone_ = "x11";
    pid_t pid_ = 0;
};

using ShowroomBrowser = BasicShowroomBrowser<XSession>;

} // namespace lumicue::e2e
