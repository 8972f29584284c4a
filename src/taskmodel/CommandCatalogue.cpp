/*
 * Holds the single command table, built at compile time from parameter arrays and caption arrays.
 * Each CommandInfo row holds spans into those static arrays, so the spans handed out stay valid
 * for the whole program. commandCatalogue returns the table in the builder's order, and
 * findCommand searches it by keyword. Several commands share one parameter list: OPEN and PRINT,
 * FTPUPLOAD and FTPDOWNLOAD, RENAME and FTPRENAME, COPY and MOVE, and the three folder commands.
 * BEGINLOOP and ENDLOOP share one caption.
 */
#include "taskmodel/CommandCatalogue.h"

#include <array>

namespace zk {
namespace {

// Short aliases keep the rows below readable. Each parameter array lists its values in the order
// the step text writes them, with Q marking a quoted text and B a bare number or flag.
constexpr auto Q = ParameterKind::Quoted;
constexpr auto B = ParameterKind::Bare;

using P = ParameterInfo;
using C = std::string_view;

// START takes four values; its window state is bare while the other three are quoted.
constexpr P kStart[] = {
    {"command line", Q}, {"parameters", Q}, {"window state", B}, {"default folder", Q}};
constexpr P kDocument[] = {{"document", Q}};
// SEND mixes bare and quoted values and is read by its own rules (ReadMode Own), not one
// PopParameter per value.
constexpr P kSend[] = {{"pause flag", B}, {"pause milliseconds", Q}, {"keystrokes", B}};
constexpr P kFocus[] = {{"window title", B}};
constexpr P kMessage[] = {{"text", Q}, {"bring to front", B}};
constexpr P kReminder[] = {{"text", Q}, {"snooze minutes", B}};
constexpr P kSound[] = {{"wave file", Q}, {"mode", B}};
constexpr P kDde[] = {{"service", Q}, {"topic", Q}, {"command", Q}, {"flag", B}};
constexpr P kRem[] = {{"comment", Q}};
// Used by both FTPUPLOAD and FTPDOWNLOAD. The password is the third value here, as it is in
// kFtpLogin and kPop.
constexpr P kFtpUpload[] = {{"host", Q},     {"user", Q},       {"password", Q},
                            {"port", B},     {"local file", Q}, {"remote file", Q},
                            {"log file", Q}, {"log flag", B}};
constexpr P kFtpLogin[] = {{"host", Q}, {"user", Q},     {"password", Q},
                           {"port", B}, {"log file", Q}, {"log flag", B}};
// Serves both the remote rename (FTPRENAME) and the local one (RENAME).
constexpr P kRenamePair[] = {{"old name", Q}, {"new name", Q}};
constexpr P kFtpUploadEx[] = {{"local source", Q}, {"remote destination", Q}, {"transfer type", B}};
constexpr P kFtpDnloadEx[] = {{"remote source", Q}, {"local destination", Q}, {"transfer type", B}};
constexpr P kRemoteFile[] = {{"remote file", Q}};
constexpr P kRemoteFolder[] = {{"remote folder", Q}};
// A single placeholder value; FTPLOGOUT and BEGINLOOP read it with ReadMode None, so nothing
// consumes it.
constexpr P kFtpLogout[] = {{"unused", Q}};
constexpr P kPop[] = {
    {"server", Q}, {"user", Q}, {"password", Q}, {"when mail waits", B}, {"when no mail waits", B}};
constexpr P kSmtp[] = {{"server", Q}, {"sender", Q},  {"to", Q},
                       {"cc", Q},     {"subject", Q}, {"body file", Q}};
constexpr P kInternet[] = {{"entry", Q}, {"connect", B}};
constexpr P kRecord[] = {{"recording file", Q}};
constexpr P kScript[] = {{"script file", Q}};
constexpr P kOs[] = {{"operation", B}};
constexpr P kSourceDestination[] = {{"source", Q}, {"destination", Q}};
constexpr P kPath[] = {{"path", Q}};
constexpr P kFolder[] = {{"folder", Q}};
constexpr P kPause[] = {{"duration", B}};
// WAIT's six values combine quoted titles and task names with bare amounts and flags, and WAIT is
// read by its own rules.
constexpr P kWait[] = {{"window title", Q},   {"how long", B},       {"unit", B},
                       {"check interval", B}, {"when not found", B}, {"task to start", Q}};
constexpr P kBeginLoop[] = {{"unused", Q}};
// ENDLOOP's only value is the bare pass count, popped like any other parameter.
constexpr P kEndLoop[] = {{"passes", B}};

// Captions the step builder shows. Each array holds one caption except cOs, and cLoop is shared.
constexpr C cStart[] = {"Start an application"};
constexpr C cOpen[] = {"Open a document"};
constexpr C cPrint[] = {"Print a document"};
constexpr C cSend[] = {"Send keystrokes"};
constexpr C cFocus[] = {"Focus a window"};
constexpr C cMessage[] = {"Message"};
constexpr C cReminder[] = {"Reminder"};
constexpr C cSound[] = {"Play a sound"};
constexpr C cDde[] = {"DDE Command"};
constexpr C cRem[] = {"Comment"};
constexpr C cFtpUpload[] = {"FTP Quick Send"};
constexpr C cFtpDownload[] = {"FTP Quick Retrieve"};
constexpr C cFtpLogin[] = {"FTP Login"};
constexpr C cFtpRename[] = {"FTP Rename"};
constexpr C cFtpUploadEx[] = {"FTP Upload"};
constexpr C cFtpDnloadEx[] = {"FTP Download"};
constexpr C cFtpDelete[] = {"FTP Delete"};
constexpr C cFtpMakeDir[] = {"FTP Make Directory"};
constexpr C cFtpRemDir[] = {"FTP Remove Directory"};
constexpr C cFtpCd[] = {"FTP Change Directory"};
constexpr C cFtpLogout[] = {"FTP Logout"};
constexpr C cPop[] = {"Check for mail"};
constexpr C cSmtp[] = {"Send Message"};
constexpr C cInternet[] = {"Dial-up"};
constexpr C cRecord[] = {"Record events"};
constexpr C cScript[] = {"Run a BASIC script"};
// The one OS command appears under four captions in the builder; its single bare operation value
// tells them apart.
constexpr C cOs[] = {"Reboot", "Shutdown", "Quit Zentrik", "Logout"};
constexpr C cCopy[] = {"Copy a file"};
constexpr C cMove[] = {"Move a file"};
constexpr C cRename[] = {"Rename a file"};
constexpr C cDelete[] = {"Delete a file"};
constexpr C cMakeDir[] = {"Create a directory"};
constexpr C cRemDir[] = {"Remove a directory"};
constexpr C cCd[] = {"Change directory"};
constexpr C cPause[] = {"Pause"};
constexpr C cWait[] = {"Wait for a window"};
constexpr C cLoop[] = {"Loop"};

using R = ReadMode;

// The row order here is the order the builder lists commands in, and std::array deduces the size
// from the rows. Each row's read mode tells the handler how to take the text: Pop reads value by
// value, Whole and Strip take the full text, Own leaves it to the command, and REM is never
// dispatched.
constexpr std::array kCatalogue = {
    CommandInfo{"START", kStart, R::Pop, cStart},
    CommandInfo{"OPEN", kDocument, R::Strip, cOpen},
    CommandInfo{"PRINT", kDocument, R::Strip, cPrint},
    CommandInfo{"SEND", kSend, R::Own, cSend},
    CommandInfo{"FOCUS", kFocus, R::Whole, cFocus},
    CommandInfo{"MESSAGE", kMessage, R::Pop, cMessage},
    CommandInfo{"REMINDER", kReminder, R::Pop, cReminder},
    CommandInfo{"SOUND", kSound, R::Own, cSound},
    CommandInfo{"DDE", kDde, R::Pop, cDde},
    CommandInfo{"REM", kRem, R::NotDispatched, cRem},
    CommandInfo{"FTPUPLOAD", kFtpUpload, R::Pop, cFtpUpload},
    CommandInfo{"FTPDOWNLOAD", kFtpUpload, R::Pop, cFtpDownload},
    CommandInfo{"FTPLOGIN", kFtpLogin, R::Pop, cFtpLogin},
    CommandInfo{"FTPRENAME", kRenamePair, R::Pop, cFtpRename},
    CommandInfo{"FTPUPLOADEX", kFtpUploadEx, R::Pop, cFtpUploadEx},
    CommandInfo{"FTPDNLOADEX", kFtpDnloadEx, R::Pop, cFtpDnloadEx},
    CommandInfo{"FTPDELETE", kRemoteFile, R::Pop, cFtpDelete},
    CommandInfo{"FTPMAKEDIR", kRemoteFolder, R::Pop, cFtpMakeDir},
    CommandInfo{"FTPREMDIR", kRemoteFolder, R::Pop, cFtpRemDir},
    CommandInfo{"FTPCD", kRemoteFolder, R::Pop, cFtpCd},
    CommandInfo{"FTPLOGOUT", kFtpLogout, R::None, cFtpLogout},
    CommandInfo{"POP", kPop, R::Pop, cPop},
    CommandInfo{"SMTP", kSmtp, R::Pop, cSmtp},
    CommandInfo{"INTERNET", kInternet, R::Own, cInternet},
    CommandInfo{"RECORD", kRecord, R::Pop, cRecord},
    CommandInfo{"SCRIPT", kScript, R::Own, cScript},
    CommandInfo{"OS", kOs, R::Own, cOs},
    CommandInfo{"COPY", kSourceDestination, R::Pop, cCopy},
    CommandInfo{"MOVE", kSourceDestination, R::Pop, cMove},
    CommandInfo{"RENAME", kRenamePair, R::Pop, cRename},
    CommandInfo{"DELETE", kPath, R::Pop, cDelete},
    CommandInfo{"MAKEDIR", kFolder, R::Pop, cMakeDir},
    CommandInfo{"REMDIR", kFolder, R::Pop, cRemDir},
    CommandInfo{"CD", kFolder, R::Pop, cCd},
    CommandInfo{"PAUSE", kPause, R::Own, cPause},
    CommandInfo{"WAIT", kWait, R::Own, cWait},
    CommandInfo{"BEGINLOOP", kBeginLoop, R::None, cLoop},
    CommandInfo{"ENDLOOP", kEndLoop, R::Pop, cLoop},
};

} // namespace

// Returns a view of the static table; nothing is copied and the view never expires.
std::span<const CommandInfo> commandCatalogue() {
    return kCatalogue;
}

// A linear search with an exact, case-sensitive comparison. Every keyword is distinct, so at most
// one row matches; "start" or an empty keyword gives nullptr.
const CommandInfo* findCommand(std::string_view keyword) {
    for (const CommandInfo& command : kCatalogue)
        if (command.keyword == keyword)
            return &command;
    return nullptr;
}

} // namespace zk
