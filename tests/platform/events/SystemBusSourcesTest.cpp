// The sources that listen on the system bus, against a private bus standing
// in for it: the print server's notifier is played with busctl or is the
// real one of a private print server, logind is played by its mock.
#include "platform/linux/events/SessionEndSource.h"
#include "platform/linux/events/SpoolerChangeSource.h"
#include "support/PrivateSystemBus.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

namespace zk {
namespace {

namespace fs = std::filesystem;
using testing::PrivateSystemBus;

// The events that arrive within a short while.
std::vector<SystemEvent> eventsOf(SystemEventSource& source) {
    pollfd p{source.eventFd(), POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1)
        return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let a burst arrive whole
    return source.readEvents();
}

bool emitJob(const std::string& member) {
    return PrivateSystemBus::busctl("emit /org/cups/cupsd/Notifier org.cups.cupsd.Notifier " +
                                    member + " su 'job 7' 7") == 0;
}

class SystemBusSourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zk-sysbus-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        bus_ = new PrivateSystemBus(dir_);
        ASSERT_TRUE(bus_->ready());
    }
    static void TearDownTestSuite() {
        delete bus_;
        fs::remove_all(dir_);
    }
    static inline fs::path dir_;
    static inline PrivateSystemBus* bus_ = nullptr;
};

TEST_F(SystemBusSourcesTest, JobNotificationsAreSpoolerChangesAndABurstIsOne) {
    SpoolerChangeSource source(false);
    ASSERT_GE(source.eventFd(), 0);
    const std::vector<SystemEvent> spooler{SystemEvent::SpoolerChange};
    for (const char* member : {"JobCreated", "JobState", "JobStopped", "JobCompleted"}) {
        ASSERT_TRUE(emitJob(member));
        EXPECT_EQ(eventsOf(source), spooler) << member;
    }
    // Progress and printer news are no change of the queue.
    ASSERT_TRUE(emitJob("JobProgress"));
    ASSERT_TRUE(PrivateSystemBus::busctl(
                    "emit /org/cups/cupsd/Notifier org.cups.cupsd.Notifier PrinterAdded s p") == 0);
    EXPECT_TRUE(eventsOf(source).empty());
    ASSERT_TRUE(emitJob("JobCreated") && emitJob("JobState") && emitJob("JobCompleted"));
    EXPECT_EQ(eventsOf(source), spooler);
    EXPECT_TRUE(source.readEvents().empty());
}

TEST_F(SystemBusSourcesTest, WithoutASystemBusTheSourcesAreUnavailable) {
    const std::string saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir_ / "nothing").string()).c_str(), 1);
    SpoolerChangeSource spooler;
    SessionEndSource session;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    EXPECT_EQ(spooler.eventFd(), -1);
    EXPECT_EQ(session.eventFd(), -1);
    EXPECT_FALSE(session.holdsShutdownDelay());
    EXPECT_TRUE(spooler.readEvents().empty());
    EXPECT_TRUE(session.readEvents().empty());
}

// The source delays the shutdown while it lives, reports the shutdown once,
// and lets it go on when told.
TEST_F(SystemBusSourcesTest, AShutdownIsTheEndOfTheSessionAndWaitsForItsTasks) {
    SessionEndSource source;
    ASSERT_GE(source.eventFd(), 0);
    ASSERT_TRUE(source.holdsShutdownDelay());
    EXPECT_NE(PrivateSystemBus::inhibitors().find("\"shutdown\" \"Zentrik\""), std::string::npos);

    // Called off: no end, and the delay is held again.
    ASSERT_TRUE(PrivateSystemBus::emitLogind("PrepareForShutdown", "b", "1 b false"));
    EXPECT_TRUE(eventsOf(source).empty());
    EXPECT_TRUE(source.holdsShutdownDelay());

    ASSERT_TRUE(PrivateSystemBus::emitLogind("PrepareForShutdown", "b", "1 b true"));
    EXPECT_EQ(eventsOf(source), std::vector<SystemEvent>{SystemEvent::EndSession});
    EXPECT_NE(PrivateSystemBus::inhibitors().find("Zentrik"), std::string::npos);
    source.endOfSessionHandled();
    EXPECT_TRUE(PrivateSystemBus::waitFor(
        [] { return PrivateSystemBus::inhibitors().find("Zentrik") == std::string::npos; }));
    ASSERT_TRUE(PrivateSystemBus::emitLogind("PrepareForShutdown", "b", "1 b true"));
    EXPECT_TRUE(eventsOf(source).empty()); // reported once
}

TEST_F(SystemBusSourcesTest, OnlyTheRemovalOfThisSessionEndsIt) {
    ::setenv("XDG_SESSION_ID", "c7", 1);
    SessionEndSource source;
    ::unsetenv("XDG_SESSION_ID");
    ASSERT_TRUE(PrivateSystemBus::emitLogind("SessionRemoved", "so",
                                             "2 s c8 o /org/freedesktop/login1/session/c8"));
    EXPECT_TRUE(eventsOf(source).empty());
    ASSERT_TRUE(PrivateSystemBus::emitLogind("SessionRemoved", "so",
                                             "2 s c7 o /org/freedesktop/login1/session/c7"));
    EXPECT_EQ(eventsOf(source), std::vector<SystemEvent>{SystemEvent::EndSession});
}

// A print server of its own in a scratch folder, listening on a socket
// there ($CUPS_SERVER points at it), with one printer that prints to
// /dev/null. Its notifier reaches the private system bus.
class PrivatePrintServer {
public:
    explicit PrivatePrintServer(const fs::path& folder) : folder_(folder) {
        for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log"})
            fs::create_directories(folder / sub);
        // Its notifier runs as another user and keeps a lock file in TempDir.
        fs::permissions(folder / "tmp", fs::perms::all | fs::perms::sticky_bit);
        const std::string f = folder.string();
        std::ofstream(folder / "etc/cups-files.conf")
            << "ServerRoot " << f << "/etc\nRequestRoot " << f << "/spool\nTempDir " << f
            << "/tmp\nCacheDir " << f << "/cache\nStateDir " << f << "/state\nAccessLog " << f
            << "/log/access_log\nErrorLog " << f << "/log/error_log\nPageLog " << f
            << "/log/page_log\nPassEnv DBUS_SYSTEM_BUS_ADDRESS\n";
        std::ofstream(folder / "etc/cupsd.conf")
            << "Listen " << f << "/cups.sock\nBrowsing Off\n"
            << "DefaultAuthType None\n<Policy default>\n<Limit All>\nOrder deny,allow\n"
               "</Limit>\n</Policy>\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
        ::setenv("CUPS_SERVER", (f + "/cups.sock").c_str(), 1);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stderr);
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (f + "/etc/cupsd.conf").c_str(), "-s",
                    (f + "/etc/cups-files.conf").c_str(), nullptr);
            ::_exit(127);
        }
        ready_ = PrivateSystemBus::waitFor([&] { return fs::exists(folder / "cups.sock"); }) &&
                 std::system("lpadmin -p zk -E -v file:///dev/null >/dev/null 2>&1") == 0;
    }
    ~PrivatePrintServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::unsetenv("CUPS_SERVER");
    }
    bool ready() const { return ready_; }
    static bool print() { return std::system("echo page | lp -d zk >/dev/null 2>&1") == 0; }

private:
    fs::path folder_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The whole way: the source's subscription makes the print server announce
// its jobs; once the source is gone, the subscription is cancelled.
TEST_F(SystemBusSourcesTest, APrintServerAnnouncesItsJobsToTheSubscribedSource) {
    PrivatePrintServer server(dir_ / "cups");
    ASSERT_TRUE(server.ready());
    {
        SpoolerChangeSource source;
        ASSERT_GE(source.eventFd(), 0);
        // The subscription is made by a thread of its own: print until it is there.
        bool announced = false;
        for (int attempt = 0; attempt < 10 && !announced; ++attempt) {
            ASSERT_TRUE(PrivatePrintServer::print());
            announced = eventsOf(source) == std::vector<SystemEvent>{SystemEvent::SpoolerChange};
        }
        EXPECT_TRUE(announced);
    }
    SpoolerChangeSource listener(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // earlier jobs' news
    listener.readEvents();
    ASSERT_TRUE(PrivatePrintServer::print());
    EXPECT_TRUE(eventsOf(listener).empty());
}

} // namespace
} // namespace zk
