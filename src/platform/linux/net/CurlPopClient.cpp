/*
 * Checks a POP mailbox in one short session. The server value is parsed and its scheme checked,
 * one libcurl handle logs on and sends STAT, and a reply hook reads the message count from the
 * answer. The connection closes when the transfer ends, so disconnect has nothing left to do.
 */
#include "platform/linux/net/CurlPopClient.h"

#include "platform/linux/net/CurlEasy.h"
#include "platform/linux/net/ServerAddress.h"

#include <cstdlib>

namespace zk {

bool CurlPopClient::connect() {
    error_ = {};
    std::string problem;
    const auto address = parseServerAddress(MailServer, problem);
    if (!address) {
        error_ = localError(CURLE_URL_MALFORMAT, problem);
        return false;
    }
    const bool implicitTls = address->scheme == "pop3s";
    if (!implicitTls && !address->scheme.empty() && address->scheme != "pop3" &&
        address->scheme != "pop") {
        error_ = localError(CURLE_UNSUPPORTED_PROTOCOL,
                            "Unknown mail scheme '" + address->scheme + "'.");
        return false;
    }
    // A written port wins; otherwise "pop3s" takes 995 and every other scheme takes 110, so
    // "mail.x" gives port 110.
    const int port = address->port ? address->port : implicitTls ? 995 : 110;

    CurlEasy curl(OnPITrail);
    int count = -1;
    curl.trail().onReply = [&count](const std::string& command, const std::string& reply) {
        // "+OK <messages> <octets>"
        if (command == "STAT" && reply.rfind("+OK ", 0) == 0)
            count = std::atoi(reply.c_str() + 4);
    };
    curl.begin("pop3,pop3s", Timeouts, CaFile);
    CURL* h = curl.get();
    const std::string url = (implicitTls ? "pop3s://" : "pop3://") + address->authority(port) + "/";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_USERNAME, User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Password.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "STAT");
    // Only the STAT reply is wanted, so no listing body is fetched.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    // Closing at the end of the action says QUIT on this handle, in the trail.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    const CURLcode code = curl.perform();
    if (code != CURLE_OK) {
        error_ = curl.error(code);
        return false;
    }
    if (count < 0) {
        error_ = localError(CURLE_WEIRD_SERVER_REPLY, "The server did not report its messages.");
        return false;
    }
    MessageCount = count;
    return true;
}

// Nothing stays open after connect, so there is nothing to close.
bool CurlPopClient::disconnect() {
    return true;
}

} // namespace zk
