/*
 * Sends one mail per call. The server value and the sender and recipient lists are checked, and
 * the message is composed, before any connection is made. A single libcurl upload then gives the
 * envelope addresses and streams the composed text. Any local problem or libcurl failure ends in
 * error_ and a false return.
 */
#include "platform/linux/net/CurlSmtpClient.h"

#include "platform/linux/net/CurlEasy.h"
#include "platform/linux/net/MailMessage.h"
#include "platform/linux/net/ServerAddress.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

namespace zk {
namespace {

struct Reader {
    const std::string& text;
    size_t offset = 0;
};

// libcurl read callback: copies at most size*count bytes from the current offset and advances it;
// returning 0 at the end finishes the upload. A 1000-byte message read into 640-byte buffers goes
// out as 640, then 360, then 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* state) {
    auto& reader = *static_cast<Reader*>(state);
    const size_t n = std::min(size * count, reader.text.size() - reader.offset);
    std::memcpy(buffer, reader.text.data() + reader.offset, n);
    reader.offset += n;
    return n;
}

// Microseconds since the epoch, a dot and a random_device value make the left part, so ids are
// unlikely to repeat across sends.
std::string newMessageId() {
    std::random_device random;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
           "." + std::to_string(random()) + "@zentrik";
}

} // namespace

bool CurlSmtpClient::send() {
    error_ = {};
    std::string problem;
    const auto address = parseServerAddress(MailServer, problem);
    if (!address)
        return fail(CURLE_URL_MALFORMAT, problem);
    const bool implicitTls = address->scheme == "smtps";
    if (!implicitTls && !address->scheme.empty() && address->scheme != "smtp")
        return fail(CURLE_UNSUPPORTED_PROTOCOL, "Unknown mail scheme '" + address->scheme + "'.");
    const int port = address->port ? address->port : implicitTls ? 465 : 25;

    const auto sender = mailAddresses(From);
    // Exactly one sender is accepted; "a@x, b@y" is refused.
    if (!sender || sender->size() != 1)
        return fail(CURLE_SEND_ERROR, "Invalid sender address '" + From + "'.");
    const auto to = mailAddresses(To);
    const auto cc = mailAddresses(Cc);
    // To needs at least one address, while an empty Cc list is allowed.
    if (!to || to->empty())
        return fail(CURLE_SEND_ERROR, "Invalid recipient address '" + To + "'.");
    if (!cc)
        return fail(CURLE_SEND_ERROR, "Invalid copy recipient address '" + Cc + "'.");
    const auto message = composeMail({From, To, Cc, Subject, MessageText}, std::time(nullptr),
                                     newMessageId(), problem);
    if (!message)
        return fail(CURLE_SEND_ERROR, problem);

    CurlEasy curl(OnPITrail);
    curl.begin("smtp,smtps", Timeouts, CaFile);
    CURL* h = curl.get();
    const std::string url = (implicitTls ? "smtps://" : "smtp://") + address->authority(port);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     static_cast<long>(implicitTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    const std::string mailFrom = "<" + sender->front() + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_slist* recipients = nullptr;
    // Cc addresses join To in the envelope, each wrapped in angle brackets.
    for (const auto* list : {&*to, &*cc})
        for (const auto& recipient : *list)
            recipients = curl_slist_append(recipients, ("<" + recipient + ">").c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients);
    // reader stays on this frame until perform returns, because READDATA points at it.
    Reader reader{*message};
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    const CURLcode code = curl.perform();
    // The list is freed only after perform, since libcurl reads it during the transfer.
    curl_slist_free_all(recipients);
    if (code != CURLE_OK) {
        error_ = curl.error(code);
        return false;
    }
    return true;
}

bool CurlSmtpClient::fail(int number, std::string text) {
    error_ = NetError{number, 0, std::move(text)};
    return false;
}

} // namespace zk
