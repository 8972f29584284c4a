#pragma once
// The editor of one script: highlighting and folding from the engine's lexer, line numbers,
// a margin for breakpoints and the current statement, the first compile error underlined with
// its message as the margin's tooltip, completion and call tips for the automation objects,
// and values on hover while a run is stopped (through a provider the engine control sets).

#include <Qsci/qsciscintilla.h>
#include <functional>
#include <set>
#include <vector>

namespace zk::ide {

class BasicLexer;

class ScriptEditor final : public QsciScintilla {
public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    // Breakpoint markers move with the lines they sit on while the text is edited.
    std::set<int> breakpointLines() const; // 1-based
    void setBreakpointLines(const std::set<int>& lines);
    void toggleBreakpointAt(int line); // 1-based
    // A breakpoint's handle stays with it while lines move: -1 when the line has none; 0 for
    // the line of a handle that is gone.
    int breakpointHandleAt(int line) const;
    int lineOfBreakpoint(int handle) const;
    std::function<void(int line)> onBreakpointToggled;

    // The line the stopped run is at (1-based), or 0 for none.
    void setCurrentLine(int line);

    // The first compile error (1-based line and column), or line 0 to clear.
    void setError(int line, int column, const QString& message);
    int errorLine() const { return errorLine_; }

    // Gives the value of a word under the mouse while a run is stopped; empty for none.
    std::function<QString(const QString& word)> hoverValue;

    // The caret's line up to the caret (UTF-8), for completion.
    QByteArray lineBeforeCaret() const;

    // The word under the caret (for F1).
    QString wordAtCaret() const;

    // The completion list for the caret: the object's members after "CurrentTask." and the
    // like, else keywords, built-ins and the script's names.
    void showCompletions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BasicLexer* lexer_;
    int errorLine_ = 0;
    std::vector<int> breakpointHandles_;
    QString errorMessage_;

    void charAdded(int ch);
    void showMemberList(const QByteArray& object, const QByteArray& prefix);
    void updateLineNumberWidth();
};

} // namespace zk::ide
