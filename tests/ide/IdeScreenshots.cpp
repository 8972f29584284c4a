// ide_screenshots DIR: one PNG per window of the script editor (main window with a script
// stopped at a breakpoint, object browser, about box), in the light palette and a dark one.
#include "ide/ScriptEditor.h"
#include "ide/TBasicEngineControl.h"
#include "ide/TfrmAboutBox.h"
#include "ide/TfrmBrowser.h"
#include "ide/TfrmZentrikIDE.h"
#include "ide/core/IdeRegistry.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

namespace {

// Only these roles are set. All other roles keep the values of a default-constructed QPalette.
QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(220, 220, 220));
    p.setColor(QPalette::Button, QColor(55, 55, 58));
    p.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    p.setColor(QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

const char* kScript = "' Doubles the steps of the task\n"
                      "Function Fact(n As Long) As Long\n"
                      "    If n <= 1 Then\n"
                      "        Fact = 1\n"
                      "    Else\n"
                      "        Fact = n * Fact(n - 1)\n"
                      "    End If\n"
                      "End Function\n"
                      "\n"
                      "Sub Main\n"
                      "    Dim name As String\n"
                      "    name = \"Task \" & Fact(4)\n"
                      "    x = #1/2/2003#: y = &HFF\n"
                      "    MsgBox name\n"
                      "End Sub\n";

bool save(QWidget* w, const QString& file) {
    // The 300 ms wait lets the window paint before grab() copies it.
    QTest::qWait(300);
    const bool ok = w->grab().save(file);
    std::cout << (ok ? "wrote " : "could not write ") << file.toStdString() << "\n";
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The output folder comes from the first argument, or the current folder if none is given.
    // mkpath creates any missing parents.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir scratch;
    zk::SqliteRegistryStore store(
        scratch.filePath(QStringLiteral("registry.sqlite")).toStdString());
    // A store in a temporary folder keeps the user's own settings untouched. The LoadDefaults flag
    // is cleared before any window reads it.
    zk::ide::IdeRegistry(store).writeBool("Defaults", "LoadDefaults", false);
    bool ok = true;
    // Each pass builds a new window after setting the palette, so every widget is created in that
    // palette. The dark files get the "-dark" suffix.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        const QString suffix = dark ? QStringLiteral("-dark") : QString();
        zk::ide::IdeEnvironment env;
        env.store = &store;
        // The program folder is found relative to the executable's folder, as ../bin/.
        env.programFolder = QCoreApplication::applicationDirPath().toStdString() + "/../bin/";
        zk::ide::TfrmZentrikIDE window(env);
        window.resize(900, 640);
        window.show();
        // ok collects every failed wait or save, and the run carries on, so one failure still
        // leaves the other pictures written.
        ok &= QTest::qWaitFor([&] { return window.browser() != nullptr; }, 10000);
        window.engine()->SetCode(QString::fromLatin1(kScript));
        // A breakpoint is set on the script's fourth line and the script is started. The main shot
        // is taken only once the engine reports that it has stopped.
        window.engine()->editor()->toggleBreakpointAt(4);
        window.engine()->ExecuteMenuCommand(basic::menu::Start);
        ok &= QTest::qWaitFor([&] { return window.engine()->isStopped(); }, 10000);
        ok &= save(&window, out + QStringLiteral("/zkide-main%1.png").arg(suffix));
        window.browser()->resize(195, 308);
        // The browser's tbExpand action is triggered before its picture is taken.
        window.browser()->findChild<QAction*>(QStringLiteral("tbExpand"))->trigger();
        ok &= save(window.browser(), out + QStringLiteral("/zkide-browser%1.png").arg(suffix));
        zk::ide::TfrmAboutBox about(&window);
        about.show();
        ok &= save(&about, out + QStringLiteral("/zkide-about%1.png").arg(suffix));
        // The run is ended and waited for, so that the window is destroyed at the end of the pass
        // without a script still running.
        window.engine()->ExecuteMenuCommand(basic::menu::End);
        ok &= QTest::qWaitFor([&] { return window.engine()->Run() == 0; }, 10000);
    }
    // The exit code is 1 if any wait or save failed.
    return ok ? 0 : 1;
}
