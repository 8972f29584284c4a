/*
 * Carries out reboot, power-off and logout as method calls to logind's Manager object on the
 * system bus, and checks a user name and password through a PAM stack. Each bus request opens its
 * own connection in callManager and closes it when the call is done. The PAM check runs one
 * conversation, whose callback answers every prompt with the given password.
 */
#include "platform/linux/session/LogindSessionControl.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <security/pam_appl.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>
#include <unistd.h>

namespace zk {
namespace {

constexpr const char* kDestination = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

// Calls one Manager method on the system bus; the argument is either a
// boolean ("b") or a string ("s").
bool callManager(const char* method, const char* signature, const void* argument,
                 std::string& error) {
    sd_bus* raw = nullptr;
    if (const int r = sd_bus_open_system(&raw); r < 0) {
        error = std::string("cannot reach the system bus: ") + std::strerror(-r);
        return false;
    }
    std::unique_ptr<sd_bus, BusCloser> bus(raw);
    // 10,000,000 microseconds sets a ten-second limit on waiting for the reply.
    sd_bus_set_method_call_timeout(bus.get(), 10'000'000); // microseconds
    sd_bus_error callError = SD_BUS_ERROR_NULL;
    int r;
    // A "b" argument is read as an int, the type sd-bus takes for booleans; any other signature
    // reads the argument as a C string.
    if (std::strcmp(signature, "b") == 0)
        r = sd_bus_call_method(bus.get(), kDestination, kPath, kManager, method, &callError,
                               nullptr, "b", *static_cast<const int*>(argument));
    else
        r = sd_bus_call_method(bus.get(), kDestination, kPath, kManager, method, &callError,
                               nullptr, "s", static_cast<const char*>(argument));
    if (r < 0) {
        // The bus error's message is preferred; without one, the negative return code is turned
        // into text.
        error = callError.message ? callError.message : std::strerror(-r);
        sd_bus_error_free(&callError);
        return false;
    }
    return true;
}

struct Credentials {
    const std::string* password;
};

// PAM asks for the password (and may show messages); we answer only that.
int answer(int count, const pam_message** messages, pam_response** responses, void* data) {
    const auto* credentials = static_cast<const Credentials*>(data);
    // calloc zeroes the array, so messages that are not prompts get a null response. PAM frees the
    // array and each answer, which is why the password is copied with strdup.
    auto* replies = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON)
            replies[i].resp = ::strdup(credentials->password->c_str());
    }
    *responses = replies;
    return PAM_SUCCESS;
}

} // namespace

LogindSessionControl::LogindSessionControl(std::string pamService, std::string pamConfigFolder)
    : pamService_(std::move(pamService)), pamConfigFolder_(std::move(pamConfigFolder)) {}

bool LogindSessionControl::reboot(std::string& error) {
    // Passing false for interactive tells logind not to ask for authorisation, so the call fails
    // unless policy already allows it.
    const int interactive = 0;
    return callManager("Reboot", "b", &interactive, error);
}

bool LogindSessionControl::powerOff(std::string& error) {
    const int interactive = 0;
    return callManager("PowerOff", "b", &interactive, error);
}

bool LogindSessionControl::logout(std::string& error) {
    std::string session;
    // The session id from the environment wins. Otherwise sd_pid_get_session with pid 0 looks up
    // the calling process, and its allocated result is freed after copying.
    if (const char* id = std::getenv("XDG_SESSION_ID"); id && *id) {
        session = id;
    } else {
        char* found = nullptr;
        if (sd_pid_get_session(0, &found) < 0 || !found) {
            error = "this program runs in no login session";
            return false;
        }
        session = found;
        std::free(found);
    }
    return callManager("TerminateSession", "s", session.c_str(), error);
}

// The domain has no meaning for local accounts; the user is checked by the
// PAM stack of the service, authentication and account both.
bool LogindSessionControl::checkLogin(const std::string& user, const std::string& password,
                                      const std::string&, std::string& error) {
    // credentials points at the caller's password and lives in this stack frame for as long as PAM
    // can call answer.
    Credentials credentials{&password};
    const pam_conv conversation{answer, &credentials};
    pam_handle_t* handle = nullptr;
    // An empty folder is passed as null, so PAM reads the service file from its default location.
    int r =
        pam_start_confdir(pamService_.c_str(), user.c_str(), &conversation,
                          pamConfigFolder_.empty() ? nullptr : pamConfigFolder_.c_str(), &handle);
    if (r != PAM_SUCCESS) {
        error = "cannot start PAM";
        return false;
    }
    // PAM_DISALLOW_NULL_AUTHTOK makes accounts with an empty password fail. The account check runs
    // only after authentication succeeded.
    r = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (r == PAM_SUCCESS)
        r = pam_acct_mgmt(handle, PAM_SILENT);
    if (r != PAM_SUCCESS)
        error = pam_strerror(handle, r);
    pam_end(handle, r);
    return r == PAM_SUCCESS;
}

} // namespace zk
