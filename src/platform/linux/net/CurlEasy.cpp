#include "platform/linux/net/CurlEasy.h"

#include <csignal>
#include <mutex>
#include <new>

namespace zk {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Handles run with CURLOPT_NOSIGNAL, as several threads use them, so a
        // peer that hangs up mid-write must not kill the process by SIGPIPE.
        struct sigaction current {};
        sigaction(SIGPIPE, nullptr, &current);
        if (current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

long wholeSecondsAtLeastOne(std::chrono::milliseconds value) {
    const long seconds = static_cast<long>((value.count() + 999) / 1000);
    return seconds < 1 ? 1 : seconds;
}

} // namespace

CurlEasy::CurlEasy(const ProtocolTrail& trail) : trail_(trail) {
    initialiseOnce();
    handle_ = curl_easy_init();
    if (!handle_)
        throw std::bad_alloc();
}

CurlEasy::~CurlEasy() {
    // Cleaning up closes the connection politely (QUIT); the trail still hears it.
    curl_easy_cleanup(handle_);
}

void CurlEasy::begin(const char* protocols, const NetTimeouts& timeouts,
                     const std::string& caFile) {
    curl_easy_reset(handle_);
    errorBuffer_[0] = '\0';
    trail_.clearReply();
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(timeouts.connect.count()));
    // A silent server: no reply to a command, or no data byte for the stall time.
    curl_easy_setopt(handle_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     wholeSecondsAtLeastOne(timeouts.stall));
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, wholeSecondsAtLeastOne(timeouts.stall));
    if (!caFile.empty())
        curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
    // libcurl asks at least once a second, and at every block of data,
    // whether to go on: a stop request aborts the action there.
    stop_ = timeouts.stop;
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlEasy::progress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &CurlEasy::debug);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
}

CURLcode CurlEasy::perform() {
    return curl_easy_perform(handle_);
}

int CurlEasy::debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto& recorder = static_cast<CurlEasy*>(self)->trail_;
    if (type == CURLINFO_HEADER_OUT)
        recorder.sent({data, size});
    else if (type == CURLINFO_HEADER_IN)
        recorder.received({data, size});
    return 0;
}

int CurlEasy::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlEasy*>(self)->stop_.stop_requested() ? 1 : 0;
}

NetError CurlEasy::error(CURLcode code) const {
    NetError error;
    error.number = static_cast<int>(code);
    error.replyCode = trail_.refusal().empty() ? trail_.lastReplyCode() : trail_.refusalCode();
    if (code == CURLE_ABORTED_BY_CALLBACK)
        error.text = "stopped: the task was asked to stop";
    else
        error.text = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
    while (!error.text.empty() && error.text.back() == '\n')
        error.text.pop_back();
    if (!trail_.refusal().empty())
        error.text += " (server: " + trail_.refusal() + ")";
    return error;
}

NetError localError(CURLcode code, std::string text) {
    return NetError{static_cast<int>(code), 0, std::move(text)};
}

} // namespace zk
