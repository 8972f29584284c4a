/*
 * Script editor on QScintilla: BasicLexer colours and folds the text, the margins hold breakpoint,
 * current-statement and error markers, and typing '.', '(' or a blank brings up member lists and
 * call tips from the automation type library. Breakpoints are kept as marker handles, so their
 * lines follow edits; lines go in and out 1-based while Scintilla counts from 0. The viewport's
 * tooltips show the error message over the margins and, over a word, the value hoverValue gives
 * for it. A palette change recolours lexer, margins and markers together.
 */
#include "ide/ScriptEditor.h"

#include "automation/ServerClasses.h"
#include "ide/BasicLexer.h"
#include "ide/core/Completion.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

namespace zk::ide {

namespace {

enum Marker {
    BreakpointMarker = 0,
    CurrentArrowMarker = 1,
    CurrentLineMarker = 2,
    ErrorMarker = 3
};
enum Margin { NumberMargin = 0, SymbolMargin = 1, FoldMargin = 2 };
constexpr int kErrorIndicator = 8;

// Space-separated, matching the separator the constructor sets for autocompletion lists.
QByteArray joined(const std::vector<std::string>& words) {
    QByteArray list;
    for (const std::string& w : words) {
        if (!list.isEmpty())
            list += ' ';
        list += QByteArray::fromStdString(w);
    }
    return list;
}

} // namespace

ScriptEditor::ScriptEditor(QWidget* parent) : QsciScintilla(parent), lexer_(new BasicLexer(this)) {
    setObjectName(QStringLiteral("edtScript"));
    setAccessibleName(QStringLiteral("Script"));
    setUtf8(true);
    setLexer(lexer_);
    setEolMode(EolUnix);
    setAutoIndent(true);
    setIndentationWidth(4);
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setCaretLineVisible(false);
    setBraceMatching(SloppyBraceMatch);

    setMarginType(NumberMargin, NumberMargin);
    setMarginLineNumbers(NumberMargin, true);
    setMarginType(SymbolMargin, SymbolMargin);
    setMarginWidth(SymbolMargin, fontMetrics().height() + 4);
    setMarginSensitivity(SymbolMargin, true);
    // The current-line marker colours the text's background instead, and the number margin shows
    // no markers.
    setMarginMarkerMask(SymbolMargin,
                        (1 << BreakpointMarker) | (1 << CurrentArrowMarker) | (1 << ErrorMarker));
    setMarginMarkerMask(NumberMargin, 0);
    setFolding(BoxedTreeFoldStyle, FoldMargin);
    markerDefine(Circle, BreakpointMarker);
    setMarkerBackgroundColor(QColor(200, 30, 30), BreakpointMarker);
    setMarkerForegroundColor(QColor(120, 0, 0), BreakpointMarker);
    markerDefine(RightArrow, CurrentArrowMarker);
    setMarkerBackgroundColor(QColor(240, 200, 0), CurrentArrowMarker);
    markerDefine(Background, CurrentLineMarker);
    markerDefine(Rectangle, ErrorMarker);
    setMarkerBackgroundColor(QColor(230, 120, 0), ErrorMarker);
    indicatorDefine(SquiggleIndicator, kErrorIndicator);
    setIndicatorForegroundColor(QColor(220, 0, 0), kErrorIndicator);
    // A null event stands for the first colouring: the palette is applied and no event goes to the
    // base class.
    changeEvent(nullptr);

    // The horizontal scroll bar follows the longest line shown.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, true);
    SendScintilla(SCI_AUTOCSETIGNORECASE, true);
    SendScintilla(SCI_AUTOCSETSEPARATOR, long(' '));

    connect(this, &QsciScintilla::marginClicked, this,
            [this](int margin, int line, Qt::KeyboardModifiers) {
                // Scintilla's line is 0-based; breakpoints are numbered from 1.
                if (margin == SymbolMargin || margin == NumberMargin)
                    toggleBreakpointAt(line + 1);
            });
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) { charAdded(ch); });
    connect(this, &QsciScintilla::linesChanged, this, [this] { updateLineNumberWidth(); });
    viewport()->installEventFilter(this);
    updateLineNumberWidth();
}

std::set<int> ScriptEditor::breakpointLines() const {
    std::set<int> lines;
    int line = 0;
    while ((line = markerFindNext(line, 1 << BreakpointMarker)) >= 0)
        lines.insert(line++ + 1);
    return lines;
}

// Lines outside 1 to the line count are dropped; the handles of the rest are kept for later
// lookups.
void ScriptEditor::setBreakpointLines(const std::set<int>& lines) {
    markerDeleteAll(BreakpointMarker);
    breakpointHandles_.clear();
    for (int line : lines)
        if (line >= 1 && line <= this->lines())
            breakpointHandles_.push_back(markerAdd(line - 1, BreakpointMarker));
}

// A line out of range changes nothing and is not reported to onBreakpointToggled.
void ScriptEditor::toggleBreakpointAt(int line) {
    if (line < 1 || line > lines())
        return;
    if (const int handle = breakpointHandleAt(line); handle >= 0) {
        markerDeleteHandle(handle);
        std::erase(breakpointHandles_, handle);
    } else {
        breakpointHandles_.push_back(markerAdd(line - 1, BreakpointMarker));
    }
    if (onBreakpointToggled)
        onBreakpointToggled(line);
}

// markerLine gives a handle's current line, so a breakpoint is found where edits moved it; -1 when
// none sits there.
int ScriptEditor::breakpointHandleAt(int line) const {
    for (int handle : breakpointHandles_)
        if (markerLine(handle) == line - 1)
            return handle;
    return -1;
}

// 0 for a handle that is not one of this editor's breakpoints, else its current 1-based line.
int ScriptEditor::lineOfBreakpoint(int handle) const {
    if (std::find(breakpointHandles_.begin(), breakpointHandles_.end(), handle) ==
        breakpointHandles_.end())
        return 0;
    return markerLine(handle) + 1;
}

void ScriptEditor::setCurrentLine(int line) {
    markerDeleteAll(CurrentArrowMarker);
    markerDeleteAll(CurrentLineMarker);
    // 0 or less only clears; otherwise both markers mark the line and it is scrolled into view.
    if (line < 1)
        return;
    markerAdd(line - 1, CurrentArrowMarker);
    markerAdd(line - 1, CurrentLineMarker);
    ensureLineVisible(line - 1);
}

void ScriptEditor::setError(int line, int column, const QString& message) {
    clearIndicatorRange(0, 0, lines(), 0, kErrorIndicator);
    markerDeleteAll(ErrorMarker);
    errorLine_ = line;
    errorMessage_ = message;
    if (line < 1 || line > lines())
        return;
    markerAdd(line - 1, ErrorMarker);
    // From the column (bytes, 1-based) to the end of the word there, or the line's end.
    const int start = int(SendScintilla(SCI_FINDCOLUMN, line - 1, qMax(0, column - 1)));
    int end = int(SendScintilla(SCI_WORDENDPOSITION, start, true));
    // When the column sits on no word, the squiggle runs to the line's end; on an empty line or at
    // its end it covers one character.
    if (end <= start)
        end = int(SendScintilla(SCI_GETLINEENDPOSITION, line - 1));
    if (end <= start)
        end = start + 1;
    SendScintilla(SCI_SETINDICATORCURRENT, kErrorIndicator);
    SendScintilla(SCI_INDICATORFILLRANGE, start, end - start);
}

QByteArray ScriptEditor::lineBeforeCaret() const {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int start = int(SendScintilla(SCI_POSITIONFROMLINE, line));
    const int caret = int(SendScintilla(SCI_GETCURRENTPOS));
    QByteArray text = bytes(start, caret);
    // bytes returns one byte past the caret, which is dropped so only the text before the caret is
    // left.
    text.chop(1);
    return text;
}

QString ScriptEditor::wordAtCaret() const {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return wordAtLineIndex(line, index);
}

bool ScriptEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int margins =
            marginWidth(NumberMargin) + marginWidth(SymbolMargin) + marginWidth(FoldMargin);
        // The three margins' widths add up to where the text starts; a point left of it is over
        // the margins.
        if (help->pos().x() < margins) {
            // The error's message is the margin's tooltip on its line.
            const int line = int(
                SendScintilla(SCI_LINEFROMPOSITION,
                              SendScintilla(SCI_POSITIONFROMPOINT, margins + 1, help->pos().y())));
            if (errorLine_ > 0 && line + 1 == errorLine_)
                QToolTip::showText(help->globalPos(), errorMessage_, this);
            else
                QToolTip::hideText();
            return true;
        }
        const QString word = wordAtPoint(help->pos());
        const QString value = hoverValue && !word.isEmpty() ? hoverValue(word) : QString();
        if (!value.isEmpty()) {
            QToolTip::showText(help->globalPos(), word + QStringLiteral(" = ") + value, this);
            return true;
        }
        QToolTip::hideText();
        // Every tooltip event on the viewport is consumed, so no other tooltip shows there.
        return true;
    }
    return QsciScintilla::eventFilter(watched, event);
}

void ScriptEditor::changeEvent(QEvent* event) {
    if (!event || event->type() == QEvent::PaletteChange) {
        const QPalette pal = palette();
        lexer_->applyPalette(pal);
        setMarginsBackgroundColor(pal.color(QPalette::Window));
        setMarginsForegroundColor(pal.color(QPalette::WindowText));
        setFoldMarginColors(pal.color(QPalette::Window), pal.color(QPalette::Window));
        setCaretForegroundColor(pal.color(QPalette::Text));
        setSelectionBackgroundColor(pal.color(QPalette::Highlight));
        setSelectionForegroundColor(pal.color(QPalette::HighlightedText));
        // The current statement's line: the highlight colour faded into the background.
        const QColor high = pal.color(QPalette::Highlight);
        const QColor base = pal.color(QPalette::Base);
        // One part highlight to two parts base: highlight (48, 140, 198) on white gives (186, 216,
        // 236).
        const QColor current((high.red() + 2 * base.red()) / 3,
                             (high.green() + 2 * base.green()) / 3,
                             (high.blue() + 2 * base.blue()) / 3);
        setMarkerBackgroundColor(current, CurrentLineMarker);
        recolor();
    }
    if (event)
        QsciScintilla::changeEvent(event);
}

void ScriptEditor::charAdded(int ch) {
    const QByteArray line = lineBeforeCaret();
    const CompletionContext context = completionContextAt(line.toStdString());
    // After '.' with an object before it, all its members are listed, nothing typed yet.
    if (ch == '.' && !context.object.empty()) {
        showMemberList(QByteArray::fromStdString(context.object), QByteArray());
        return;
    }
    if (ch == '(' || ch == ' ') {
        // The member just before the bracket or blank.
        QByteArray before = line;
        // Drops the bracket or blank just typed, so for "x.Add(" the context of "x.Add" gives the
        // object and, as prefix, the member whose call tip is shown.
        before.chop(1);
        const CompletionContext called = completionContextAt(before.toStdString());
        if (called.object.empty())
            return;
        const std::string tip =
            ide::callTip(automation::typeLibrary(), called.object, called.prefix);
        if (!tip.empty())
            SendScintilla(SCI_CALLTIPSHOW, long(SendScintilla(SCI_GETCURRENTPOS)),
                          QByteArray::fromStdString(tip).constData());
        return;
    }
    if (ch == ')' || ch == '\n')
        SendScintilla(SCI_CALLTIPCANCEL);
}

void ScriptEditor::showMemberList(const QByteArray& object, const QByteArray& prefix) {
    const auto members = memberCompletions(automation::typeLibrary(), object.toStdString());
    if (members.empty())
        return;
    // The prefix length tells Scintilla how many typed characters before the caret the list
    // matches and replaces.
    SendScintilla(SCI_AUTOCSHOW, long(prefix.size()), joined(members).constData());
}

void ScriptEditor::showCompletions() {
    const QByteArray line = lineBeforeCaret();
    const CompletionContext context = completionContextAt(line.toStdString());
    if (!context.object.empty()) {
        showMemberList(QByteArray::fromStdString(context.object),
                       QByteArray::fromStdString(context.prefix));
        return;
    }
    // Without an object, candidate words come from the whole script text.
    const auto words = wordCompletions(text().toStdString());
    SendScintilla(SCI_AUTOCSHOW, long(context.prefix.size()), joined(words).constData());
}

void ScriptEditor::updateLineNumberWidth() {
    // Room for one digit more than the line count: 120 lines reserve the width of "0120".
    setMarginWidth(NumberMargin, QStringLiteral("0%1").arg(lines()));
}

} // namespace zk::ide
