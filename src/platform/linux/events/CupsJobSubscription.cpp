/*
 * A background thread keeps a printer subscription on the local CUPS server alive. It creates the
 * subscription, then after each half lease renews it, creating a new one when there is none or
 * renewal fails. On stop it cancels the last one. Each request opens its own connection with
 * bounded connect and answer times, and the destructor sets cancelConnect_ so a connection attempt
 * in progress gives up.
 */
#include "platform/linux/events/CupsJobSubscription.h"

#include <cups/cups.h>
#include <memory>

namespace zk {
namespace {

constexpr const char* kServerUri = "ipp://localhost/";
constexpr int kConnectMilliseconds = 2000;
constexpr double kRequestSeconds = 2.0;

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// Returning 0 from the timeout callback tells CUPS to stop waiting, so an unanswered request ends
// after kRequestSeconds.
int giveUp(http_t*, void*) {
    return 0; // a request that stalls is abandoned, not retried
}

// A request to the local print server, with bounded connect and answer.
std::unique_ptr<ipp_t, IppDeleter> ask(ipp_t* request, int* cancelConnect) {
    // The request is held here until it is handed over, so it is still freed when connecting
    // fails.
    std::unique_ptr<ipp_t, IppDeleter> owned(request);
    std::unique_ptr<http_t, HttpCloser> http(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                          AF_UNSPEC, cupsEncryption(), 1,
                                                          kConnectMilliseconds, cancelConnect));
    if (!http)
        return nullptr;
    httpSetTimeout(http.get(), kRequestSeconds, giveUp, nullptr);
    // cupsDoRequest frees the request itself.
    std::unique_ptr<ipp_t, IppDeleter> response(cupsDoRequest(http.get(), owned.release(), "/"));
    // Statuses above successful-ok-events-complete are errors, and callers get null for them just
    // as for a missing answer.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return nullptr;
    return response;
}

ipp_t* newRequest(ipp_op_t operation) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, kServerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

} // namespace

CupsJobSubscription::CupsJobSubscription(std::chrono::seconds lease)
    : lease_(lease), thread_([this] { run(); }) {}

CupsJobSubscription::~CupsJobSubscription() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // This makes a connection attempt under way give up, so the join below does not wait out
        // the whole connect time.
        cancelConnect_ = 1;
    }
    wake_.notify_all();
    thread_.join();
}

// Renewed at half the lease, so a late renewal never lets it lapse.
void CupsJobSubscription::run() {
    int id = 0;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        if (id == 0 || !renew(id))
            id = create();
        lock.lock();
        // The thread sleeps half the lease or until stop, so the default hour renews every 30
        // minutes. The lock is released during requests so that the destructor can set stopping_
        // meanwhile.
        wake_.wait_for(lock, lease_ / 2, [this] { return stopping_; });
    }
    lock.unlock();
    // An id of 0 means no subscription exists, so there is nothing to cancel.
    if (id != 0)
        cancel(id);
}

int CupsJobSubscription::create() {
    ipp_t* request = newRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    static const char* const events[] = {"job-created", "job-completed", "job-stopped",
                                         "job-state-changed"};
    ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                  static_cast<int>(std::size(events)), nullptr, events);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_URI, "notify-recipient-uri", nullptr,
                 "dbus://");
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                  static_cast<int>(lease_.count()));
    const auto response = ask(request, &cancelConnect_);
    if (!response)
        return 0;
    ipp_attribute_t* id =
        ippFindAttribute(response.get(), "notify-subscription-id", IPP_TAG_INTEGER);
    // A reply without an id gives 0, which run() treats as no subscription, so creation is tried
    // again at the next wake.
    return id ? ippGetInteger(id, 0) : 0;
}

bool CupsJobSubscription::renew(int id) {
    ipp_t* request = newRequest(IPP_OP_RENEW_SUBSCRIPTION);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration",
                  static_cast<int>(lease_.count()));
    return ask(request, &cancelConnect_) != nullptr;
}

void CupsJobSubscription::cancel(int id) {
    ipp_t* request = newRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    // cancelConnect_ is already 1 by now, so a separate flag at 0 lets this connection be made.
    int connectNow = 0; // the stop flag would refuse this last connection
    ask(request, &connectNow);
}

} // namespace zk
