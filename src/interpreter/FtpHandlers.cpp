// The FTP steps: two one-shot transfers (FTPUPLOAD, FTPDOWNLOAD) and the
// steps on the connection that FTPLOGIN opens and FTPLOGOUT closes. The
// protocol trail of every FTP client of the run goes to the run's FTP log
// file, which each line opens and closes, so it can be read during a transfer.
#include "common/PrivateFile.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/NetClients.h"
#include "taskmodel/StepLine.h"

#include <cstdio>
#include <optional>

namespace zk {
namespace {

bool logWanted(const ZKTaskInterpreter& run) {
    return !run.FtpLogName.empty() && run.FtpLogName != "0";
}

// Empties the log file (non-zero mode) or makes sure it exists; a file that
// cannot be opened is left alone and the transfer goes on.
void prepareLog(const ZKTaskInterpreter& run) {
    if (!logWanted(run))
        return;
    if (std::FILE* file = openPrivateFile(run.FtpLogName, run.FtpLogMode != 0))
        std::fclose(file);
}

// The log name belongs to the run, so a later one-shot step redirects the
// trail of a connection that is still open.
ProtocolTrail trailWriter(ZKTaskInterpreter& run) {
    return [&run](const std::string& line) {
        if (!logWanted(run))
            return;
        if (std::FILE* file = openPrivateFile(run.FtpLogName)) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fputc('\n', file);
            std::fclose(file);
        }
    };
}

// The values FTPLOGIN, FTPUPLOAD and FTPDOWNLOAD start with.
struct Logon {
    std::string host, user, password;
    std::optional<int> port; // none: the client's default
};

// Reads a log mode; an empty value (a line without one) appends.
std::optional<int> readLogMode(ZKTaskInterpreter& run, const char* keyword,
                               const std::string& text) {
    if (text.empty())
        return 0;
    return readStepNumber(run, keyword, "the log mode", text);
}

// Reads host, user, password and port; false (logged) for a port that is not
// a number.
bool readLogon(ZKTaskInterpreter& run, const char* keyword, std::string& parameters, Logon& logon) {
    logon.host = PopParameter(parameters);
    logon.user = PopParameter(parameters);
    logon.password = PopParameter(parameters);
    const std::string port = PopParameter(parameters);
    if (port.empty())
        return true;
    logon.port = readStepNumber(run, keyword, "the port", port);
    return logon.port.has_value();
}

std::unique_ptr<FtpClient> newClient(ZKTaskInterpreter& run, const char* keyword,
                                     const Logon& logon) {
    if (!run.Services.net) {
        run.WriteLog(std::string("(!) ") + keyword + ": FTP is not available", kLogFailure);
        return nullptr;
    }
    std::unique_ptr<FtpClient> ftp = run.Services.net->newFtpClient();
    prepareLog(run);
    ftp->OnPITrail = trailWriter(run);
    ftp->Timeouts.stop = run.stopToken();
    ftp->User = logon.user;
    ftp->Password = logon.password;
    ftp->RemoteHost = logon.host;
    if (logon.port)
        ftp->RemotePort = *logon.port;
    return ftp;
}

StepResult ftpLogin(ZKTaskInterpreter& run, std::string parameters) {
    Logon logon;
    if (!readLogon(run, "FTPLOGIN", parameters, logon))
        return StepResult::Failed;
    std::string logName = PopParameter(parameters);
    const auto logMode = readLogMode(run, "FTPLOGIN", PopParameter(parameters));
    if (!logMode)
        return StepResult::Failed;
    run.FtpLogName = std::move(logName);
    run.FtpLogMode = *logMode;

    run.FtpConnection.reset(); // the old connection closes before the new one opens
    run.FtpConnection = newClient(run, "FTPLOGIN", logon);
    if (run.FtpConnection && run.FtpConnection->logon()) {
        run.PostStatus(run.taskName() + ": Logged on to FTP server.");
        return StepResult::Succeeded;
    }
    if (run.FtpConnection)
        run.WriteLog("(!) FTPLOGIN: " + run.FtpConnection->lastError().text, kLogInternetError);
    run.PostStatus(run.taskName() + ": Server Login FAILED.");
    return StepResult::Failed;
}

// Never fails; a connection whose log-off fails stays the connection.
StepResult ftpLogout(ZKTaskInterpreter& run, std::string) {
    if (!run.FtpConnection)
        return StepResult::Succeeded;
    if (run.FtpConnection->logoff()) {
        run.FtpConnection.reset();
        run.PostStatus(run.taskName() + ": FTP Logout complete.");
    } else {
        run.WriteLog("(!) FTPLOGOUT: " + run.FtpConnection->lastError().text, kLogInternetError);
        run.PostStatus(run.taskName() + ": FTP Logout FAILED.");
    }
    return StepResult::Succeeded;
}

// FTPUPLOAD and FTPDOWNLOAD: a client of their own that logs on by itself;
// the run's connection is not touched. Both take the local file fifth.
StepResult oneShot(ZKTaskInterpreter& run, std::string& parameters, const char* keyword,
                   bool (FtpClient::*transfer)()) {
    Logon logon;
    if (!readLogon(run, keyword, parameters, logon))
        return StepResult::Failed;
    std::string localFile = PopParameter(parameters);
    std::string remoteFile = PopParameter(parameters);
    std::string logName = PopParameter(parameters);
    const auto logMode = readLogMode(run, keyword, PopParameter(parameters));
    if (!logMode)
        return StepResult::Failed;
    run.FtpLogName = std::move(logName);
    run.FtpLogMode = *logMode;

    const std::unique_ptr<FtpClient> ftp = newClient(run, keyword, logon);
    if (!ftp)
        return StepResult::Failed;
    ftp->RemoteFile = std::move(remoteFile);
    ftp->LocalFile = std::move(localFile);
    if (((*ftp).*transfer)())
        return StepResult::Succeeded;
    run.WriteLog(std::string("(!) ") + keyword + ": " + ftp->lastError().text, kLogInternetError);
    return StepResult::Failed;
}

StepResult ftpUpload(ZKTaskInterpreter& run, std::string parameters) {
    return oneShot(run, parameters, "FTPUPLOAD", &FtpClient::upload);
}

StepResult ftpDownload(ZKTaskInterpreter& run, std::string parameters) {
    return oneShot(run, parameters, "FTPDOWNLOAD", &FtpClient::download);
}

// The run's connection, or nullptr after reporting that there is none.
FtpClient* connection(ZKTaskInterpreter& run) {
    if (!run.FtpConnection)
        run.PostStatus(run.taskName() + ": No FTP connection.");
    return run.FtpConnection.get();
}

// Runs one action on the connection; its error goes to the log.
bool act(ZKTaskInterpreter& run, const char* keyword, FtpClient& ftp, bool (FtpClient::*action)()) {
    if ((ftp.*action)())
        return true;
    run.WriteLog(std::string("(!) ") + keyword + ": " + ftp.lastError().text, kLogInternetError);
    return false;
}

struct Transfer {
    const char* keyword;
    bool (FtpClient::*action)();
    const char* started;
    const char* complete;
    const char* failed;
};

constexpr Transfer kUploadEx{"FTPUPLOADEX", &FtpClient::upload, ": Upload started.",
                             ": Upload complete.", ": Upload FAILED."};
constexpr Transfer kDownloadEx{"FTPDNLOADEX", &FtpClient::download, ": Download started.",
                               ": Download complete.", ": Download FAILED."};

// Transfer types 0, 1 and 2 choose the mode; any other number keeps the mode
// the connection last used.
StepResult transferEx(ZKTaskInterpreter& run, const Transfer& transfer, std::string localFile,
                      std::string remoteFile, const std::string& type) {
    std::optional<int> mode;
    if (!type.empty() && !(mode = readStepNumber(run, transfer.keyword, "the transfer type", type)))
        return StepResult::Failed;
    FtpClient* ftp = connection(run);
    if (!ftp)
        return StepResult::Failed;
    ftp->LocalFile = std::move(localFile);
    ftp->RemoteFile = std::move(remoteFile);
    if (mode && *mode >= 0 && *mode <= 2)
        ftp->TransferMode = static_cast<FtpTransferMode>(*mode);
    run.PostStatus(run.taskName() + transfer.started);
    const bool done = act(run, transfer.keyword, *ftp, transfer.action);
    run.PostStatus(run.taskName() + (done ? transfer.complete : transfer.failed));
    return done ? StepResult::Succeeded : StepResult::Failed;
}

StepResult ftpUploadEx(ZKTaskInterpreter& run, std::string parameters) {
    std::string localFile = PopParameter(parameters);
    std::string remoteFile = PopParameter(parameters);
    return transferEx(run, kUploadEx, std::move(localFile), std::move(remoteFile),
                      PopParameter(parameters));
}

// The remote file comes first here.
StepResult ftpDownloadEx(ZKTaskInterpreter& run, std::string parameters) {
    std::string remoteFile = PopParameter(parameters);
    std::string localFile = PopParameter(parameters);
    return transferEx(run, kDownloadEx, std::move(localFile), std::move(remoteFile),
                      PopParameter(parameters));
}

StepResult ftpRename(ZKTaskInterpreter& run, std::string parameters) {
    std::string oldName = PopParameter(parameters);
    std::string newName = PopParameter(parameters);
    FtpClient* ftp = connection(run);
    if (!ftp)
        return StepResult::Failed;
    ftp->RemoteFile = std::move(oldName);
    ftp->AltFile = std::move(newName);
    return act(run, "FTPRENAME", *ftp, &FtpClient::renameFile) ? StepResult::Succeeded
                                                               : StepResult::Failed;
}

// FTPDELETE, FTPMAKEDIR and FTPREMDIR: one remote name, one action.
StepResult onRemoteFile(ZKTaskInterpreter& run, std::string& parameters, const char* keyword,
                        bool (FtpClient::*action)()) {
    std::string name = PopParameter(parameters);
    FtpClient* ftp = connection(run);
    if (!ftp)
        return StepResult::Failed;
    ftp->RemoteFile = std::move(name);
    return act(run, keyword, *ftp, action) ? StepResult::Succeeded : StepResult::Failed;
}

StepResult ftpDelete(ZKTaskInterpreter& run, std::string parameters) {
    return onRemoteFile(run, parameters, "FTPDELETE", &FtpClient::deleteFile);
}

StepResult ftpMakeDir(ZKTaskInterpreter& run, std::string parameters) {
    return onRemoteFile(run, parameters, "FTPMAKEDIR", &FtpClient::makeDirectory);
}

StepResult ftpRemoveDir(ZKTaskInterpreter& run, std::string parameters) {
    return onRemoteFile(run, parameters, "FTPREMDIR", &FtpClient::removeDirectory);
}

StepResult ftpChangeDir(ZKTaskInterpreter& run, std::string parameters) {
    std::string path = PopParameter(parameters);
    FtpClient* ftp = connection(run);
    if (!ftp)
        return StepResult::Failed;
    ftp->RemotePath = std::move(path);
    return act(run, "FTPCD", *ftp, &FtpClient::changeRemotePath) ? StepResult::Succeeded
                                                                 : StepResult::Failed;
}

constexpr StepHandlerEntry kEntries[] = {
    {"FTPLOGIN", ftpLogin},       {"FTPLOGOUT", ftpLogout},     {"FTPUPLOAD", ftpUpload},
    {"FTPDOWNLOAD", ftpDownload}, {"FTPUPLOADEX", ftpUploadEx}, {"FTPDNLOADEX", ftpDownloadEx},
    {"FTPRENAME", ftpRename},     {"FTPDELETE", ftpDelete},     {"FTPMAKEDIR", ftpMakeDir},
    {"FTPREMDIR", ftpRemoveDir},  {"FTPCD", ftpChangeDir},
};

} // namespace

std::span<const StepHandlerEntry> ftpHandlers() {
    return kEntries;
}

} // namespace zk
