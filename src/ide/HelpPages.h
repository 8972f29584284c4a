#pragma once
// The offline help beside the programs (help/ in the program folder): one place that turns a
// page and an anchor into what the desktop opens, for the browser's help button and for F1 on
// a word of the script.

#include <QString>
#include <QUrl>

namespace zk::ide {

// The page of the language reference, where F1 on a word leads.
inline constexpr const char* kLanguageReferencePage = "basic-language.html";
// The page and topic of the automation objects, for the object browser.
inline constexpr const char* kScriptingPage = "scripts.html";
inline constexpr const char* kScriptingTopic = "SCRIPTING_LANGUAGE_EXTENTIONS";

// file:///…/help/PAGE#ANCHOR.
QUrl helpUrl(const QString& page, const QString& anchor);
// Opens it with the desktop's browser; false when nothing could open it.
bool openHelp(const QString& page, const QString& anchor);

} // namespace zk::ide
