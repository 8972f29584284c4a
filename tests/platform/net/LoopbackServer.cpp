/*
 * Provides the helpers that the network tests share. A test server is a Python script started in a
 * child process with its stdout piped back, and its first line, "PORT n", tells the parent which
 * port it chose. The destructor stops the child with SIGTERM, and kill() uses SIGKILL to imitate a
 * crash. The file also supplies self-removing temporary folders, a certificate made by openssl, a
 * listening socket that never answers, a port with no listener, and whole-file reading and
 * writing.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::test {
namespace {

constexpr const char* systemPython = "/usr/bin/python3";

// Returns the child's pid to the parent. The child execs argv[0], with stdoutFd as its stdout
// unless stdoutFd is negative.
pid_t spawn(const std::vector<std::string>& argv, int stdoutFd) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The server must not outlive a test that crashes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl ran, the death signal would never come, so the child exits
    // at once.
    if (getppid() != parent)
        _exit(127);
    if (stdoutFd >= 0)
        dup2(stdoutFd, STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, which is why both programs are given by absolute path.
    execv(args[0], args.data());
    // Reached only if exec fails. The parent then reads no PORT line.
    _exit(127);
}

// The zeroed address leaves the port at 0, so the kernel picks a free loopback port, and
// getsockname reports which one.
int boundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot bind a loopback socket");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-net.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the writable buffer of the string is
    // passed.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

LoopbackServer::LoopbackServer(const std::string& script,
                               const std::vector<std::string>& arguments) {
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe ends out of the server. dup2 clears the flag on the stdout copy, so
    // only that copy survives exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{systemPython, std::string(ZK_TESTSERVERS_DIR) + "/" + script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = spawn(argv, pipeFds[1]);
    // Closing the parent's write end lets read return 0 when the child exits, instead of waiting
    // out the 30 s poll.
    close(pipeFds[1]);

    std::string output;
    char buffer[256];
    pollfd waiting{pipeFds[0], POLLIN, 0};
    // Reads until the first newline, EOF, an error, or 30 s without data.
    while (output.find('\n') == std::string::npos && poll(&waiting, 1, 30'000) > 0) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    if (output.rfind("PORT ", 0) != 0) {
        // A throwing constructor runs no destructor, so the child is killed here.
        kill();
        throw std::runtime_error(script + " did not start: " + output);
    }
    // For the output "PORT 40123\n", atoi from offset 5 gives 40123, stopping at the newline.
    port_ = std::atoi(output.c_str() + 5);
}

LoopbackServer::~LoopbackServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

void LoopbackServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // -1 makes later calls and the destructor skip the already reaped child.
        pid_ = -1;
    }
}

Certificate makeCertificate(const std::filesystem::path& folder) {
    Certificate certificate{folder / "cert.pem", folder / "key.pem", folder / "both.pem"};
    const pid_t pid =
        spawn({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
               "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
               "-keyout", certificate.key.string(), "-out", certificate.cert.string()},
              -1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("openssl could not make a certificate");
    // both.pem holds the certificate followed by the key.
    writeFile(certificate.both, readFile(certificate.cert) + readFile(certificate.key));
    return certificate;
}

SilentServer::SilentServer() {
    fd_ = boundSocket(port_);
    // The kernel completes up to 8 pending handshakes in the backlog. Because nothing calls
    // accept, clients connect and then wait.
    listen(fd_, 8); // the kernel accepts; nobody ever answers
}

SilentServer::~SilentServer() {
    close(fd_);
}

int closedPort() {
    int port = 0;
    // Releases the port, so connecting to it afterwards is refused.
    close(boundSocket(port));
    return port;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A missing file yields an empty string, because the stream has nothing to copy.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

} // namespace zk::test
