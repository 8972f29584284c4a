#include "platform/linux/dbus/SdBusMacroServer.h"

#include "platform/linux/dbus/ConversationNames.h"

#include <atomic>
#include <ctime>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <unordered_map>

namespace zk {

// Everything the bus thread and the posted work share. Posted work keeps it
// alive, so it may run after the server is gone; it then calls no handler.
struct SdBusMacroServer::State {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    int wakeFd = -1;
    MacroHandler handler;
    MainThreadPoster post;
    std::atomic<bool> serving{false};

    std::mutex mutex;
    std::deque<sd_bus_message*> answered; // calls whose handler has run, awaiting their reply

    // Bus thread only: senders (unique names, never reused on a bus) already
    // checked, and whether they run as our user.
    std::unordered_map<std::string, bool> checkedSenders;

    ~State() {
        for (sd_bus_message* call : answered)
            sd_bus_message_unref(call);
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
        if (wakeFd >= 0)
            close(wakeFd);
    }

    // Any thread: the handler of `call` is done; the bus thread replies.
    void answer(sd_bus_message* call) {
        std::lock_guard lock(mutex);
        answered.push_back(call);
        std::uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }

    // Bus thread only.
    void sendReplies() {
        std::deque<sd_bus_message*> calls;
        {
            std::lock_guard lock(mutex);
            calls.swap(answered);
        }
        for (sd_bus_message* call : calls) {
            if (sd_bus_message_get_expect_reply(call) > 0)
                sd_bus_reply_method_return(call, nullptr);
            sd_bus_message_unref(call);
        }
    }
};

namespace {

// Macros start programs and run steps: only our own user may send them. The
// session bus admits no one else by default; this holds also where a bus
// has been opened wider.
bool senderIsOurUser(SdBusMacroServer::State& state, sd_bus_message* call) {
    const char* sender = sd_bus_message_get_sender(call);
    if (!sender)
        return false;
    auto known = state.checkedSenders.find(sender);
    if (known != state.checkedSenders.end())
        return known->second;
    sd_bus_creds* creds = nullptr;
    uid_t uid = 0;
    bool ours = sd_bus_query_sender_creds(call, SD_BUS_CREDS_EUID, &creds) >= 0 &&
                sd_bus_creds_get_euid(creds, &uid) >= 0 && uid == geteuid();
    sd_bus_creds_unref(creds);
    if (state.checkedSenders.size() >= 1024)
        state.checkedSenders.clear();
    state.checkedSenders.emplace(sender, ours);
    return ours;
}

int onExecute(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    auto& state = *static_cast<std::shared_ptr<SdBusMacroServer::State>*>(userdata);
    if (!senderIsOurUser(*state, call))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED,
                                "macros are taken from this user only");
    const char* text = nullptr;
    int r = sd_bus_message_read(call, "s", &text);
    if (r < 0)
        return r; // sd-bus answers the client with an error
    sd_bus_message_ref(call);
    auto work = [state, call, macro = std::string(text)] {
        if (state->serving)
            state->handler(macro);
        state->answer(call);
    };
    if (state->post)
        state->post(std::move(work));
    else
        work();
    return 1; // the reply follows once the handler has run
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Execute", "s", "", onExecute, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// Milliseconds until the bus wants attention, for poll().
int pollTimeout(sd_bus* bus) {
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t nowUsec = static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000;
    return until <= nowUsec ? 0 : static_cast<int>((until - nowUsec + 999) / 1000);
}

void serve(std::shared_ptr<SdBusMacroServer::State> state) {
    while (state->serving) {
        int r = sd_bus_process(state->bus, nullptr);
        if (r < 0)
            break; // the bus went away
        if (r > 0)
            continue;
        state->sendReplies();
        pollfd fds[2] = {
            {sd_bus_get_fd(state->bus), static_cast<short>(sd_bus_get_events(state->bus)), 0},
            {state->wakeFd, POLLIN, 0}};
        if (poll(fds, 2, pollTimeout(state->bus)) > 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t count;
            (void)!read(state->wakeFd, &count, sizeof count);
        }
    }
    state->sendReplies();
    // Giving up the name at once lets a new server take it; calls still
    // waiting for the main thread get an error from the bus.
    sd_bus_flush(state->bus);
    sd_bus_close(state->bus);
}

} // namespace

SdBusMacroServer::~SdBusMacroServer() {
    stop();
}

bool SdBusMacroServer::listen(const std::string& service, const std::string& topic,
                              MacroHandler handler, MainThreadPoster post) {
    stop();
    std::string name = conversationBusName(service);
    if (name.empty() || !handler)
        return false;
    auto state = std::make_shared<State>();
    state->handler = std::move(handler);
    state->post = std::move(post);
    state->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wakeFd < 0 || sd_bus_open_user(&state->bus) < 0)
        return false;
    state_ = state; // the vtable's userdata points at this shared pointer
    if (sd_bus_add_object_vtable(state->bus, &state->slot, conversationObjectPath(topic).c_str(),
                                 kConversationInterface, kVtable, &state_) < 0 ||
        sd_bus_request_name(state->bus, name.c_str(), 0) < 0) {
        state_.reset();
        return false;
    }
    state->serving = true;
    thread_ = std::thread(serve, state);
    return true;
}

void SdBusMacroServer::stop() {
    if (!state_)
        return;
    state_->serving = false;
    std::uint64_t one = 1;
    (void)!write(state_->wakeFd, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
    state_.reset();
}

} // namespace zk
