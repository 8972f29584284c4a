// The script editor with a 20,000-line script. Goals on the reference machine: opened and
// shown highlighted within 500 ms; the as-you-type check after one keystroke within 50 ms (it
// runs off the UI thread, so typing itself never waits for it).
#include "ide/ScriptEditor.h"
#include "ide/TBasicEngineControl.h"
#include "ide/core/SyntaxCheck.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>

namespace {

// 1,000 procedures of 20 lines: declarations, loops, conditions, strings, comments.
std::string bigScript() {
    std::ostringstream s;
    for (int p = 0; p < 1000; ++p) {
        s << "' Procedure " << p << " of the generated script\n"
          << "Function Work" << p << "(ByVal n As Long) As Long\n"
          << "    Dim i As Long, total As Long, text As String\n"
          << "    For i = 1 To n\n"
          << "        If i Mod 3 = 0 Then\n"
          << "            total = total + i * 2\n"
          << "        ElseIf i Mod 5 = 0 Then\n"
          << "            total = total - 1\n"
          << "        Else\n"
          << "            text = text & \"x\" & CStr(i)\n"
          << "        End If\n"
          << "    Next i\n"
          << "    Do While total > 1000\n"
          << "        total = total \\ 2\n"
          << "    Loop\n"
          << "    Select Case total\n"
          << "        Case 0: total = Len(text)\n"
          << "    End Select\n"
          << "    Work" << p << " = total\n"
          << "End Function\n";
    }
    return s.str();
}

void BM_OpenUntilShownHighlighted(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.bas"));
    std::ofstream(file.toStdString(), std::ios::binary) << bigScript();
    for (auto _ : state) {
        zk::ide::TBasicEngineControl control;
        control.resize(1000, 700);
        control.show();
        control.SetFileName(file);
        // Painting styles what is visible: the script is shown highlighted after this.
        QPixmap shown = control.grab();
        benchmark::DoNotOptimize(shown);
        state.PauseTiming();
        control.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenUntilShownHighlighted)->Unit(benchmark::kMillisecond)->Iterations(5);

// The check after a keystroke: the whole script compiled (without running) with the
// automation objects' names.
void BM_CheckAfterKeystroke(benchmark::State& state) {
    std::string source = bigScript();
    for (auto _ : state) {
        source.insert(source.size() / 2, " ");
        auto report = zk::ide::checkScript("big.bas", source, std::string());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_CheckAfterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);

// The keystroke itself in the editor with the script open (restyling the changed line).
void BM_KeystrokeInEditor(benchmark::State& state) {
    zk::ide::TBasicEngineControl control;
    control.resize(1000, 700);
    control.show();
    control.SetCode(QString::fromStdString(bigScript()));
    control.grab();
    control.editor()->setCursorPosition(10000, 4);
    for (auto _ : state) {
        control.editor()->insert(QStringLiteral("x"));
        QPixmap shown = control.grab();
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_KeystrokeInEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // The widgets need an application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
