#pragma once

#include "platform/NetCommon.h"
#include "platform/linux/net/TrailRecorder.h"

#include <curl/curl.h>
#include <stop_token>
#include <string>

namespace zk {

// One libcurl easy handle with the options every client shares: time-outs,
// trusted certificates, the protocols it may speak and the protocol trail.
// The handle keeps its connection between perform() calls, so a client that
// keeps this object keeps its connection.
class CurlEasy {
public:
    CurlEasy(const ProtocolTrail& trail);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    // Clears the options of the previous action (the connection stays) and
    // sets the shared ones again.
    void begin(const char* protocols, const NetTimeouts& timeouts, const std::string& caFile);
    CURL* get() const { return handle_; }
    CURLcode perform();

    TrailRecorder& trail() { return trail_; }
    // The error of the last perform(), with the server's refusal when there was one.
    NetError error(CURLcode code) const;

private:
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* handle_;
    TrailRecorder trail_;
    std::stop_token stop_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// An error that arose before anything was sent.
NetError localError(CURLcode code, std::string text);

} // namespace zk
