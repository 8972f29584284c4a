/*
 * An FTP and FTPS client that keeps one CurlEasy control connection across actions. Each operation
 * runs through action(), which calls ensureLoggedOn() to reuse a live connection for the same
 * server, user and password, or to reconnect and resume the remembered directory. A lambda then
 * sets the options for that one action before perform(). Remote names are made absolute against
 * currentDir_ and sent either as URL paths (upload, download) or as quote commands (DELE,
 * RNFR/RNTO, MKD, RMD, CWD). Errors land in error_, from libcurl through finish() or from local
 * checks through fail().
 */
#include "platform/linux/net/CurlFtpClient.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

// Handed to CURLOPT_PROTOCOLS_STR on every begin(), so the handle speaks only these two schemes.
constexpr const char* ftpProtocols = "ftp,ftps";

// A name with a line break would smuggle commands into the control channel.
bool hasLineBreak(const std::string& text) {
    // The explicit length 3 keeps the NUL in the set, since a plain "\r\n\0" literal would end at
    // the NUL.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// The path inside the quotes of a 257 reply; doubled quotes stand for one.
std::string pathOf257(const std::string& reply) {
    // For example, the reply 257 "/a ""b"" c" is current gives /a "b" c. A reply with no quote or
    // no closing quote gives an empty string.
    const auto open = reply.find('"');
    if (open == std::string::npos)
        return {};
    std::string path;
    for (size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                path += '"';
                ++i;
                continue;
            }
            return path;
        }
        path += reply[i];
    }
    return {};
}

// umask() can only be read by setting it, so the value is read from the "Umask:" line instead.
// That line's octal value, such as 0022, gives 0666 & ~022 = 0644. Without the line, 0644 is used.
mode_t creationMode() {
    // The mode a new file gets from the process's umask.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
    return 0644;
}

// fread returns whole items, and 0 at end of file ends the upload. Returning CURL_READFUNC_ABORT
// on a read error fails the transfer instead of sending a short file.
size_t readFromFile(char* buffer, size_t size, size_t count, void* file) {
    const size_t got = std::fread(buffer, size, count, static_cast<FILE*>(file));
    if (got == 0 && std::ferror(static_cast<FILE*>(file)))
        return CURL_READFUNC_ABORT;
    return got;
}

// A count below the one libcurl handed over makes libcurl stop the transfer with a write error.
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

// Installed by begin() as the default body sink, so actions without a download drop whatever data
// arrives instead of letting libcurl print it.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// File closes the stream on scope exit. download() uses release() when it needs fclose's own
// result.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

CurlFtpClient::CurlFtpClient() = default;

CurlFtpClient::~CurlFtpClient() {
    logoff();
}

// Builds the URL and a connection key from RemoteHost, RemotePort, User and Password. Because the
// key joins the URL, the TLS mode, the user and the password, a change in any of them forces a new
// connection in begin().
bool CurlFtpClient::resolveServer(Server& server) {
    std::string problem;
    const auto address = parseServerAddress(RemoteHost, problem);
    if (!address)
        return fail(CURLE_URL_MALFORMAT, problem);
    // A port in the address wins over RemotePort. For ftps, a port of 21 that came from RemotePort
    // is turned into 990 for implicit TLS.
    int port = address->port ? address->port : RemotePort;
    const std::string& scheme = address->scheme;
    if (scheme == "ftps") {
        if (!address->port && port == 21)
            port = 990;
    } else if (!scheme.empty() && scheme != "ftp" && scheme != "ftpes") {
        return fail(CURLE_UNSUPPORTED_PROTOCOL, "Unknown FTP scheme '" + scheme + "'.");
    }
    if (port < 1 || port > 65535)
        return fail(CURLE_URL_MALFORMAT, "Invalid port " + std::to_string(port) + ".");
    // User and password go into the USER and PASS commands, where a line break would add commands
    // of its own.
    if (hasLineBreak(User) || hasLineBreak(Password))
        return fail(CURLE_LOGIN_DENIED, "User or password holds a line break.");
    server.url = (scheme == "ftps" ? "ftps://" : "ftp://") + address->authority(port);
    server.explicitTls = scheme == "ftpes";
    server.key = server.url + (server.explicitTls ? " tls " : " ") + User + '\n' + Password;
    return true;
}

// A different key logs off the old session first. A handle is created only when none exists, and
// its reply hook keeps PWD answers. CurlEasy::begin resets all options, so options for one action
// must be set after this call.
void CurlFtpClient::begin(const Server& server) {
    if (curl_ && server.key != connectionKey_)
        logoff();
    if (!curl_) {
        curl_ = std::make_unique<CurlEasy>(OnPITrail);
        curl_->trail().onReply = [this](const std::string& command, const std::string& reply) {
            rememberPwd(command, reply);
        };
        connectionKey_ = server.key;
        serverUrl_ = server.url;
    }
    error_ = {};
    CURL* h = curl_->get();
    curl_->begin(ftpProtocols, Timeouts, CaFile);
    curl_easy_setopt(h, CURLOPT_USERNAME, User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Password.c_str());
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // With NOCWD, libcurl sends the full path in each command instead of changing directories, so
    // currentDir_ stays the client's own record.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(server.explicitTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
}

// Only a 257 answer to PWD is kept. logon() and changeRemotePath() read it after their perform().
void CurlFtpClient::rememberPwd(const std::string& command, const std::string& reply) {
    if (command == "PWD" && reply.rfind("257", 0) == 0)
        lastPwdReply_ = reply;
}

// Connects with a body-less request to the root. The 257 answer to PWD seen during login becomes
// currentDir_, and a missing or relative answer falls back to "/".
bool CurlFtpClient::logon() {
    Server server;
    if (!resolveServer(server))
        return false;
    logoff(); // a logon always starts a fresh session in the login directory
    begin(server);
    lastPwdReply_.clear();
    curl_easy_setopt(curl_->get(), CURLOPT_URL, (serverUrl_ + "/%2F").c_str());
    curl_easy_setopt(curl_->get(), CURLOPT_NOBODY, 1L);
    if (!finish(curl_->perform()))
        return false;
    currentDir_ = pathOf257(lastPwdReply_);
    if (currentDir_.empty() || currentDir_.front() != '/')
        currentDir_ = "/";
    return true;
}

bool CurlFtpClient::logoff() {
    bool closed = true;
    // The closing action runs only for a logged-on session whose socket is still open and whose
    // settings still give the same key. FORBID_REUSE makes libcurl close the connection after the
    // action. The state is cleared in every case, and false means only that this closing action
    // failed.
    if (curl_ && !currentDir_.empty() && connectionAlive()) {
        // Closing the connection at the end of an action says QUIT on this
        // handle, so the trail hears it; closing the handle would say it unheard.
        Server server;
        if (resolveServer(server) && server.key == connectionKey_) {
            begin(server);
            curl_easy_setopt(curl_->get(), CURLOPT_URL, (serverUrl_ + "/%2F").c_str());
            curl_easy_setopt(curl_->get(), CURLOPT_NOBODY, 1L);
            curl_easy_setopt(curl_->get(), CURLOPT_FORBID_REUSE, 1L);
            closed = finish(curl_->perform());
        }
    }
    curl_.reset();
    connectionKey_.clear();
    currentDir_.clear();
    return closed;
}

bool CurlFtpClient::connectionAlive() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    // Without an active socket, the connection is treated as gone.
    if (curl_easy_getinfo(curl_->get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD)
        return false;
    // An idle control connection has nothing to read, unless the server
    // hung up (end of file) or said goodbye (a 421 that action() handles).
    char byte;
    const ssize_t got = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // got == 0 is an orderly hang-up, and other errors mean a dead socket. Pending data still
    // counts as alive, so action() can read a waiting reply.
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// Unlike logoff(), this keeps connectionKey_ and currentDir_.
void CurlFtpClient::dropConnection() {
    // The session (server, user, directory) stays; the next action reconnects.
    curl_.reset();
}

bool CurlFtpClient::ensureLoggedOn() {
    Server server;
    if (!resolveServer(server))
        return false;
    // currentDir_ is non-empty only after a successful logon(), so an empty value means there is
    // no session yet.
    const bool sameSession = server.key == connectionKey_ && !currentDir_.empty();
    if (sameSession && curl_ && connectionAlive()) {
        begin(server);
        return true;
    }
    // A session the server ended goes on where it was, on a new connection.
    const std::string resumeDir = sameSession ? currentDir_ : "";
    dropConnection();
    if (!logon())
        return false;
    if (!resumeDir.empty())
        currentDir_ = resumeDir;
    // begin() runs again because logon()'s own action left NOBODY and its URL set on the handle.
    begin(server);
    return true;
}

bool CurlFtpClient::action(const std::function<bool(CURL*)>& prepare) {
    // When prepare fails, nothing is sent and error_ already holds the reason. A 421 is retried
    // only on attempt 0, so a second 421 is reported through finish().
    for (int attempt = 0;; ++attempt) {
        if (!ensureLoggedOn() || !prepare(curl_->get()))
            return false;
        const CURLcode code = curl_->perform();
        // 421: the server closed the session before doing anything; once more
        // on a fresh connection.
        if (attempt == 0 && curl_->trail().refusalCode() == 421) {
            dropConnection();
            continue;
        }
        return finish(code);
    }
}

// Relative names join currentDir_ with exactly one slash: "/pub" and "a.txt" give "/pub/a.txt",
// and "/" and "a.txt" give "/a.txt". Callers reach this only after ensureLoggedOn(), so
// currentDir_ is never empty when back() is read.
bool CurlFtpClient::absolutePath(const std::string& name, const char* what, std::string& path) {
    if (name.empty())
        return fail(CURLE_URL_MALFORMAT, std::string("No remote ") + what + " given.");
    if (hasLineBreak(name))
        return fail(CURLE_URL_MALFORMAT,
                    std::string("The remote ") + what + " holds a line break.");
    if (name.front() == '/')
        path = name;
    else
        path = currentDir_ + (currentDir_.back() == '/' ? "" : "/") + name;
    return true;
}

// Each segment is escaped on its own, so '/' stays a separator while characters such as spaces or
// '#' are encoded. For example, "/pub/my file" becomes serverUrl_ + "/%2F" + "pub/my%20file".
std::string CurlFtpClient::urlFor(const std::string& path) const {
    // "%2F" keeps the leading slash: libcurl then sends the absolute path as it is.
    std::string url = serverUrl_ + "/%2F";
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        char* escaped =
            curl_easy_escape(curl_->get(), path.data() + start, static_cast<int>(end - start));
        url += escaped;
        curl_free(escaped);
        if (end < path.size())
            url += '/';
        start = end + 1;
    }
    return url;
}

bool CurlFtpClient::upload() {
    // The local file is opened and checked before any connection is made. S_ISREG rejects
    // directories and devices.
    File file(std::fopen(LocalFile.c_str(), "rb"));
    if (!file)
        return fail(CURLE_READ_ERROR,
                    "Cannot open local file '" + LocalFile + "': " + std::strerror(errno) + ".");
    struct stat info {};
    fstat(fileno(file.get()), &info);
    if (!S_ISREG(info.st_mode))
        return fail(CURLE_READ_ERROR, "Local file '" + LocalFile + "' is not a file.");
    return action([&](CURL* h) {
        std::string path;
        if (!absolutePath(RemoteFile, "file", path))
            return false;
        // prepare can run twice after a 421, so reading must start again from the beginning.
        std::rewind(file.get());
        curl_easy_setopt(h, CURLOPT_URL, urlFor(path).c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &readFromFile);
        curl_easy_setopt(h, CURLOPT_READDATA, file.get());
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
        curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        // ASCII mode lets libcurl send TYPE A and convert line ends, and anything else transfers
        // as binary.
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT,
                         TransferMode == FtpTransferMode::tmASCII ? 1L : 0L);
        return true;
    });
}

bool CurlFtpClient::download() {
    // The data lands in a temporary file beside the target, which replaces the
    // target only once the whole file has arrived.
    namespace fs = std::filesystem;
    if (LocalFile.empty())
        return fail(CURLE_WRITE_ERROR, "No local file given.");
    const fs::path target(LocalFile);
    // The hidden temporary file sits in the target's own directory, so the final rename stays on
    // one file system. The target is replaced only when the rename succeeds.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return fail(CURLE_WRITE_ERROR,
                    "Cannot write local file '" + LocalFile + "': " + std::strerror(errno) + ".");
    struct stat existing {};
    // mkstemp creates the file with mode 0600. The file instead gets the existing target's
    // permission bits, or the mode a new file would get under the umask.
    fchmod(fd, stat(LocalFile.c_str(), &existing) == 0 ? existing.st_mode & 07777 : creationMode());
    File file(fdopen(fd, "wb"));
    auto removeTemporary = [&] {
        file.reset();
        unlink(temporary.c_str());
    };
    if (!file) {
        close(fd);
        removeTemporary();
        return fail(CURLE_WRITE_ERROR, "Cannot write local file '" + LocalFile + "'.");
    }

    const bool transferred = action([&](CURL* h) {
        std::string path;
        if (!absolutePath(RemoteFile, "file", path))
            return false;
        std::rewind(file.get());
        curl_easy_setopt(h, CURLOPT_URL, urlFor(path).c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, file.get());
        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 100L * 1024);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT,
                         TransferMode == FtpTransferMode::tmASCII ? 1L : 0L);
        return true;
    });
    if (!transferred) {
        removeTemporary();
        return false;
    }
    // fflush surfaces buffered write errors before fclose, and errno is saved before fclose can
    // change it.
    const bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    const int savedErrno = errno;
    if (!written || std::fclose(file.release()) != 0) {
        removeTemporary();
        return fail(CURLE_WRITE_ERROR, "Cannot write local file '" + LocalFile +
                                           "': " + std::strerror(savedErrno) + ".");
    }
    if (std::rename(temporary.c_str(), LocalFile.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temporary.c_str());
        return fail(CURLE_WRITE_ERROR, "Cannot write local file '" + LocalFile +
                                           "': " + std::strerror(renameErrno) + ".");
    }
    return true;
}

bool CurlFtpClient::runCommands(const std::vector<std::string>& commands) {
    // A leading '*' tells libcurl to carry on when the server refuses: it
    // would drop the connection otherwise. The refusal is read from the replies.
    curl_slist* list = nullptr;
    // Each command gets the '*' prefix described above.
    for (const auto& command : commands)
        list = curl_slist_append(list, ("*" + command).c_str());
    std::string refusedCommand;
    const bool done = action([&](CURL* h) {
        auto& trail = curl_->trail();
        // For this action the reply hook also records the first command answered with a code of
        // 400 or more, as atoi reads it (for example, 550 from "550 No such file").
        trail.onReply = [this, &refusedCommand](const std::string& command,
                                                const std::string& reply) {
            rememberPwd(command, reply);
            if (std::atoi(reply.c_str()) >= 400 && refusedCommand.empty())
                refusedCommand = command;
        };
        // Cleared inside prepare so that the first attempt's record does not survive a 421 retry.
        refusedCommand.clear();
        curl_easy_setopt(h, CURLOPT_URL, (serverUrl_ + "/%2F").c_str());
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(h, CURLOPT_QUOTE, list);
        return true;
    });
    // Restoring the hook matters because the temporary hook refers to refusedCommand, which dies
    // when this function returns. CURLOPT_QUOTE is cleared before the list is freed because the
    // handle still points at it. curl_ is null when logon failed.
    if (curl_) {
        curl_easy_setopt(curl_->get(), CURLOPT_QUOTE, nullptr);
        curl_->trail().onReply = [this](const std::string& command, const std::string& reply) {
            rememberPwd(command, reply);
        };
    }
    curl_slist_free_all(list);
    if (!done)
        return false;
    if (!refusedCommand.empty()) {
        const auto& trail = curl_->trail();
        // The error carries the refusing command and the server's own refusal text and code.
        error_ = NetError{CURLE_QUOTE_ERROR, trail.refusalCode(),
                          "The server refused " + refusedCommand + ": " + trail.refusal()};
        return false;
    }
    return true;
}

bool CurlFtpClient::deleteFile() {
    std::string path;
    // ensureLoggedOn() comes first so that currentDir_ is set for absolutePath(). The action
    // inside runCommands() then reuses the same connection.
    return ensureLoggedOn() && absolutePath(RemoteFile, "file", path) &&
           runCommands({"DELE " + path});
}

bool CurlFtpClient::renameFile() {
    std::string from, to;
    // RNFR and RNTO go in one quote list, so they are sent in order on the same connection.
    return ensureLoggedOn() && absolutePath(RemoteFile, "file", from) &&
           absolutePath(AltFile, "new name", to) && runCommands({"RNFR " + from, "RNTO " + to});
}

bool CurlFtpClient::makeDirectory() {
    std::string path;
    return ensureLoggedOn() && absolutePath(RemoteFile, "directory", path) &&
           runCommands({"MKD " + path});
}

bool CurlFtpClient::removeDirectory() {
    std::string path;
    return ensureLoggedOn() && absolutePath(RemoteFile, "directory", path) &&
           runCommands({"RMD " + path});
}

bool CurlFtpClient::changeRemotePath() {
    std::string path;
    if (!ensureLoggedOn() || !absolutePath(RemotePath, "directory", path))
        return false;
    // Cleared so that an older 257 answer is not mistaken for the answer to this PWD.
    lastPwdReply_.clear();
    if (!runCommands({"CWD " + path, "PWD"}))
        return false;
    // The server's answer resolves "..", "." and links into its own path.
    const std::string resolved = pathOf257(lastPwdReply_);
    // The server's PWD answer wins, and the composed path is used only when that answer is missing
    // or not absolute. RemotePath is updated to match.
    currentDir_ = !resolved.empty() && resolved.front() == '/' ? resolved : path;
    RemotePath = currentDir_;
    return true;
}

// Only libcurl errors pass through here, so the refusal seen in the trail is added to the text.
bool CurlFtpClient::finish(CURLcode code) {
    if (code == CURLE_OK)
        return true;
    error_ = curl_->error(code);
    return false;
}

bool CurlFtpClient::fail(CURLcode code, std::string text) {
    error_ = localError(code, std::move(text));
    return false;
}

} // namespace zk
