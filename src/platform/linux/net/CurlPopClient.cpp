#include "platform/linux/net/CurlPopClient.h"

#include "platform/linux/net/ServerAddress.h"

#include <cstdlib>

namespace zk {

CurlPopClient::~CurlPopClient() {
    disconnect();
}

bool CurlPopClient::connect() {
    disconnect();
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
    const int port = address->port ? address->port : implicitTls ? 995 : 110;

    curl_ = std::make_unique<CurlEasy>(OnPITrail);
    int count = -1;
    curl_->trail().onReply = [&count](const std::string& command, const std::string& reply) {
        // "+OK <messages> <octets>"
        if (command == "STAT" && reply.rfind("+OK ", 0) == 0)
            count = std::atoi(reply.c_str() + 4);
    };
    curl_->begin("pop3,pop3s", Timeouts, CaFile);
    CURL* h = curl_->get();
    const std::string url = (implicitTls ? "pop3s://" : "pop3://") + address->authority(port) + "/";
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_USERNAME, User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Password.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "STAT");
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_->perform();
    curl_->trail().onReply = nullptr;
    if (code != CURLE_OK) {
        error_ = curl_->error(code);
        return false;
    }
    if (count < 0) {
        error_ = localError(CURLE_WEIRD_SERVER_REPLY, "The server did not report its messages.");
        return false;
    }
    MessageCount = count;
    return true;
}

bool CurlPopClient::disconnect() {
    curl_.reset(); // closing the handle sends QUIT
    return true;
}

} // namespace zk
