// SMTP and POP: send one message whose body is a mail file, and decide on
// whether mail is waiting. The server value may carry a port (host:port).
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/NetClients.h"
#include "taskmodel/StepLine.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zk {
namespace {

// The file's lines, each ended by CR LF; lines may end in CR LF, LF or CR,
// and a last line without a break gains one. nullopt when it cannot be read.
std::optional<std::string> readMailBody(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream raw;
    raw << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    const std::string text = raw.str();
    std::string body;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        body.append(text, start, end - start).append("\r\n");
        if (end == text.size())
            break;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return body;
}

StepResult smtpStep(ZKTaskInterpreter& run, std::string parameters) {
    std::string server = PopParameter(parameters);
    std::string sender = PopParameter(parameters);
    std::string recipient = PopParameter(parameters);
    std::string copy = PopParameter(parameters);
    std::string subject = PopParameter(parameters);
    const std::string mailFile = PopParameter(parameters);

    std::error_code ec;
    if (!std::filesystem::is_regular_file(mailFile, ec)) {
        run.PostStatus("Couldn't locate mail file '" + mailFile + "' to send.");
        return StepResult::Failed;
    }
    std::optional<std::string> body = readMailBody(mailFile);
    if (!body) {
        run.WriteLog("(!) SMTP: couldn't read mail file \"" + mailFile + "\"", kLogFailure);
        return StepResult::Failed;
    }
    if (!run.Services.net) {
        run.WriteLog("(!) SMTP: mail is not available", kLogFailure);
        return StepResult::Failed;
    }
    const std::unique_ptr<SmtpClient> smtp = run.Services.net->newSmtpClient();
    smtp->MailServer = std::move(server);
    smtp->Timeouts.stop = run.stopToken();
    smtp->From = std::move(sender);
    smtp->To = std::move(recipient);
    smtp->Cc = std::move(copy); // empty: no Cc header
    smtp->Subject = std::move(subject);
    smtp->MessageText = std::move(*body);
    if (smtp->send()) {
        run.PostStatus("Mail message sent.");
        return StepResult::Succeeded;
    }
    run.PostStatus(smtp->lastError().text);
    run.WriteLog("(!) SMTP: " + smtp->lastError().text, kLogInternetError);
    return StepResult::Failed;
}

// A server that cannot be asked fails the step with its error logged as an
// internet error: an unknown mailbox is not an empty one.
StepResult popStep(ZKTaskInterpreter& run, std::string parameters) {
    std::string server = PopParameter(parameters);
    std::string user = PopParameter(parameters);
    std::string password = PopParameter(parameters);
    const auto ifWaiting =
        readStepNumber(run, "POP", "the choice if mail is waiting", PopParameter(parameters));
    if (!ifWaiting)
        return StepResult::Failed;
    const auto ifNone =
        readStepNumber(run, "POP", "the choice if no mail is waiting", PopParameter(parameters));
    if (!ifNone)
        return StepResult::Failed;
    if (!run.Services.net) {
        run.WriteLog("(!) POP: mail is not available", kLogFailure);
        return StepResult::Failed;
    }

    int count = 0;
    {
        const std::unique_ptr<PopClient> pop = run.Services.net->newPopClient();
        pop->MailServer = std::move(server);
        pop->Timeouts.stop = run.stopToken();
        pop->User = std::move(user);
        pop->Password = std::move(password);
        if (!pop->connect()) {
            run.PostStatus(pop->lastError().text);
            run.WriteLog("(!) POP: " + pop->lastError().text, kLogInternetError);
            return StepResult::Failed;
        }
        count = pop->MessageCount;
        pop->disconnect();
    }
    const int choice = count > 0 ? *ifWaiting : *ifNone;
    return choice != 0 ? StepResult::Succeeded : StepResult::Failed;
}

constexpr StepHandlerEntry kEntries[] = {{"SMTP", smtpStep}, {"POP", popStep}};

} // namespace

std::span<const StepHandlerEntry> mailHandlers() {
    return kEntries;
}

} // namespace zk
