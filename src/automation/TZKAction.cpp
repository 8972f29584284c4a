/*
 * Turns each IZKAction call into one launcher line using a single static table of method rows. The
 * table drives two things: the interface description, built once from its names, dispatch ids and
 * parameter lists, and the line composition done at call time. invokeMember converts every
 * argument to text, fills the row's template through composeLine and sends the result behind
 * "PLAYSTEPS: ". A row's parameter order and its template digits must agree, because digit n
 * always takes the nth argument.
 */
#include "automation/TZKAction.h"

#include "automation/LauncherChannel.h"

#include <array>
#include <string_view>

namespace zk::automation {
namespace {

// One method: its name and dispatch id, its arguments, and the line it sends. In `line`,
// "q" and a digit put that argument's text between double quotes, "t" and a digit put it as
// it is; everything else is copied.
struct ActionMethod {
    const char* name;
    // Also the key methodOf searches by, so each value must occur once in the table.
    int32_t dispid;
    // Order matters: digit n in the template takes the nth argument, so reordering names here
    // changes what the line carries.
    std::vector<const char*> params;
    const char* line;
};

// Built on the first call and kept for the life of the program; interfaceInfo and composeLine both
// read it, so member order and dispatch ids come from this table alone.
const std::vector<ActionMethod>& methods() {
    static const std::vector<ActionMethod> table = {
        {"PlayRecording", 1, {"FileName"}, "RECORD: q0"},
        {"Focus", 2, {"WindowTitle"}, "FOCUS: t0"},
        {"DDE", 3, {"Service", "Topic", "Item"}, "DDE: q0,q1,q2"},
        {"Start", 4, {"FileName", "Parameters", "ShowFlag", "DefaultDir"}, "START: q0,q1,t2,q3"},
        {"OSCommand", 5, {"Command"}, "OS: t0"},
        {"SendKeys", 6, {"PauseEnabled", "PauseTime", "Keystrokes"}, "SEND: t0,q1,t2"},
        {"PlaySound", 7, {"FileName", "Wait"}, "SOUND: q0,t1"},
        {"RunScript", 8, {"FileName"}, "SCRIPT: q0"},
        {"OpenFile", 9, {"FileName"}, "OPEN: q0"},
        {"PrintFile", 10, {"FileName"}, "PRINT: q0"},
        {"MoveFile", 11, {"Source", "Destination"}, "MOVE: q0,q1"},
        {"RenameFile", 12, {"OldName", "NewName"}, "RENAME: q0,q1"},
        {"CopyFile", 13, {"Source", "Destination"}, "COPY: q0,q1"},
        {"FTPUpload",
         14,
         {"Server", "Username", "Password", "Port", "SourceFile", "DestinationFile", "Logfile",
          "AppendLog"},
         "FTPUPLOAD: q0,q1,q2,q3,q4,q5,q6,t7"},
        // The local file (DestinationFile) comes fifth, as the download step reads it.
        {"FTPDownload",
         15,
         {"Server", "Username", "Password", "Port", "SourceFile", "DestinationFile", "Logfile",
          "AppendLog"},
         "FTPDOWNLOAD: q0,q1,q2,q3,q5,q4,q6,t7"},
        {"FTPLogin",
         16,
         {"Server", "Username", "Password", "Port", "Logfile", "AppendLog"},
         "FTPLOGIN: q0,q1,q2,q3,q4,t5"},
        {"FTPLogout", 17, {}, "FTPLOGOUT: \"current\""},
        {"FTPUploadEx",
         18,
         {"SourceFile", "DestinationFile", "TransferType", "CheckType", "CheckTime"},
         "FTPUPLOADEX: q0,q1,t2,t3,q4"},
        {"FTPDownloadEx",
         19,
         {"SourceFile", "DestinationFile", "TransferType", "CheckType", "CheckTime"},
         "FTPDNLOADEX: q0,q1,t2,t3,q4"},
        {"FTPDelete", 20, {"FileName"}, "FTPDELETE: q0"},
        {"FTPRemDir", 21, {"Directory"}, "FTPREMDIR: q0"},
        {"FTPMakeDir", 22, {"Directory"}, "FTPMAKEDIR: q0"},
        {"DeleteFile", 23, {"FileName"}, "DELETE: q0"},
        {"MakeDir", 24, {"Directory"}, "MAKEDIR: q0"},
        {"RemDir", 25, {"Directory"}, "REMDIR: q0"},
        {"FTPChDir", 26, {"Directory"}, "FTPCD: q0"},
        {"ChDir", 27, {"Directory"}, "CD: q0"},
        {"FTPRename", 28, {"OldName", "NewName"}, "FTPRENAME: q0,q1"},
        {"SendMail",
         29,
         {"Server", "Sender", "Recipient", "CCRecipient", "Subject", "FileName"},
         "SMTP: q0,q1,q2,q3,q4,q5"},
    };
    return table;
}

// A linear search over the 29 rows that returns the first match, or null for an id that is not in
// the table.
const ActionMethod* methodOf(int32_t dispid) {
    for (const ActionMethod& m : methods())
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

} // namespace

const om::InterfaceInfo& TZKAction::interfaceInfo() {
    static const om::InterfaceInfo info = [] {
        om::InterfaceInfo i;
        i.name = "IZKAction";
        i.iid = *om::Guid::parse("{9AE72AE0-4383-11D2-BA1D-00A0C9B805AB}");
        i.help = "Performs single steps through the launcher";
        // Each row becomes a void method whose parameters are all Variants, so any argument type
        // reaches invokeMember and is turned into text there.
        for (const ActionMethod& m : methods()) {
            om::MemberInfo member;
            member.name = m.name;
            member.dispid = m.dispid;
            member.kind = om::kInvokeMethod;
            member.result = om::VarType::Void;
            for (const char* p : m.params)
                member.params.push_back({p, om::VarType::Variant, false});
            const std::string line = m.line;
            // The help names the command word before the colon, so "START: q0,q1,t2,q3" gives
            // "Sends the step START".
            member.help = "Sends the step " + line.substr(0, line.find(':'));
            i.members.push_back(std::move(member));
        }
        return i;
    }();
    return info;
}

const om::ClassInfo& TZKAction::classInfo() {
    static const om::ClassInfo info{"ZKAction",
                                    *om::Guid::parse("{9AE72AE1-4383-11D2-BA1D-00A0C9B805AB}"),
                                    "Zentrik Action Object", &interfaceInfo()};
    return info;
}

om::IDispatch* TZKAction::create(const AutomationServices& services) {
    // The new object holds its own copy of the services, because services_ is a value member.
    return new TZKAction(services);
}

TZKAction::TZKAction(const AutomationServices& services)
    : AutomationObject(interfaceInfo()), services_(services) {}

std::string TZKAction::composeLine(int32_t dispid, const std::vector<std::string>& args) {
    const ActionMethod* method = methodOf(dispid);
    // An unknown dispatch id gives an empty line.
    if (!method)
        return {};
    std::string line;
    for (const char* c = method->line; *c; ++c) {
        // A marker is a lowercase 'q' or 't' directly followed by a digit. Anything else is
        // copied, so the 't' in "current" stays because a quote follows it. Only one digit is
        // read, so a template can address arguments 0 to 9 only.
        const bool piece = (*c == 'q' || *c == 't') && c[1] >= '0' && c[1] <= '9';
        if (!piece) {
            line += *c;
            continue;
        }
        const std::size_t index = std::size_t(c[1] - '0');
        // A missing argument counts as empty text. With no arguments, "RECORD: q0" gives RECORD:
        // "" and "FOCUS: t0" gives FOCUS: with nothing after it.
        const std::string& text = index < args.size() ? args[index] : std::string();
        line += *c == 'q' ? "\"" + text + "\"" : text;
        // Skips the digit just used; the loop's own increment then moves past it.
        ++c;
    }
    return line;
}

void TZKAction::invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                             om::Variant&) {
    // Every argument is turned into text first, whatever its Variant type, before anything is
    // composed or sent.
    std::vector<std::string> texts;
    for (const om::Variant& arg : args)
        texts.push_back(textOf(arg));
    // The trailing CR ends the line for the launcher; the result is never set, which matches the
    // void members.
    sendToLauncher(services_, "PLAYSTEPS: " + composeLine(member.dispid, texts) + "\r");
}

} // namespace zk::automation
