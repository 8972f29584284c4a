/*
 * Colours and folds the script text with the engine's own scanner. Scintilla calls styleText with
 * a byte range, which is widened to whole lines and handed to styleLines. styleLines scans those
 * lines with basic::scanSpans, styles each span through styleOf, and sets each line's fold level
 * from foldChange, keeping the depth after the line in its line state. When that depth differs
 * from the one stored before, styleText carries on with the lines below. applyPalette sets fonts
 * and colours, first from the constructor with a default palette.
 */
#include "ide/BasicLexer.h"

#include "basic/Lexer.h"
#include "ide/core/BlockFolding.h"

#include <QPalette>
#include <Qsci/qsciscintilla.h>

namespace zk::ide {

namespace {

// Each span kind has its own style; a kind outside the switch is styled Default.
int styleOf(basic::SpanKind kind) {
    switch (kind) {
    case basic::SpanKind::Keyword:
        return BasicLexer::Keyword;
    case basic::SpanKind::Identifier:
        return BasicLexer::Identifier;
    case basic::SpanKind::Number:
        return BasicLexer::Number;
    case basic::SpanKind::String:
        return BasicLexer::String;
    case basic::SpanKind::Date:
        return BasicLexer::Date;
    case basic::SpanKind::Comment:
        return BasicLexer::Comment;
    case basic::SpanKind::Operator:
        return BasicLexer::Operator;
    case basic::SpanKind::Invalid:
        return BasicLexer::Invalid;
    }
    return BasicLexer::Default;
}

// `hue` as dark as the theme's text is: deep on a light background, light on a dark one, so
// it keeps the contrast of the text.
QColor tint(const QColor& text, const QColor& hue) {
    // Text with lightness up to 128 counts as a light theme and keeps the hue as given. Otherwise
    // the hue stays, saturation is capped at 200 and lightness set to 175: keyword blue (0, 0,
    // 160), hue 240 and saturation 255, becomes hue 240, saturation 200, lightness 175.
    if (text.lightness() <= 128)
        return hue;
    return QColor::fromHsl(hue.hslHue(), qMin(hue.hslSaturation(), 200), 175);
}

} // namespace

BasicLexer::BasicLexer(QObject* parent) : QsciLexerCustom(parent) {
    applyPalette(QPalette());
}

QString BasicLexer::description(int style) const {
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Keyword:
        return QStringLiteral("Keyword");
    case Identifier:
        return QStringLiteral("Identifier");
    case Number:
        return QStringLiteral("Number");
    case String:
        return QStringLiteral("String");
    case Date:
        return QStringLiteral("Date");
    case Comment:
        return QStringLiteral("Comment");
    case Operator:
        return QStringLiteral("Operator");
    case Invalid:
        return QStringLiteral("Invalid");
    default:
        return {};
    }
}

void BasicLexer::applyPalette(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    setDefaultFont(font);
    setDefaultPaper(base);
    setDefaultColor(text);
    // Every style from Default to Invalid is first reset to the plain text colour and font, so a
    // palette change leaves no colour of the previous theme; Identifier and Operator keep these.
    for (int style = Default; style <= Invalid; ++style) {
        setPaper(base, style);
        setFont(font, style);
        setColor(text, style);
    }
    setColor(tint(text, QColor(0, 0, 160)), Keyword);
    QFont bold = font;
    bold.setBold(true);
    setFont(bold, Keyword);
    setColor(tint(text, QColor(0, 110, 0)), Comment);
    QFont italic = font;
    italic.setItalic(true);
    setFont(italic, Comment);
    setColor(tint(text, QColor(150, 0, 0)), String);
    setColor(tint(text, QColor(120, 60, 0)), Number);
    setColor(tint(text, QColor(120, 60, 0)), Date);
    setColor(tint(text, QColor(200, 0, 0)), Invalid);
}

void BasicLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    const int lines = int(ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
    int first = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    // end is exclusive, so end - 1 is the last byte; qMax keeps an empty range on start's own
    // line.
    int last = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, qMax(start, end - 1)));
    // When a line's depth after it changes, the lines below it fold differently: go on until
    // the depth agrees with what was there before.
    for (;;) {
        // The depth this line had after its previous styling, read before styleLines overwrites
        // it.
        const int before = int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, last));
        const int after = styleLines(first, last);
        if (after == before || last + 1 >= lines)
            break;
        first = last + 1;
        last = qMin(lines - 1, first + 500);
    }
}

int BasicLexer::styleLines(int first, int last) {
    QsciScintilla* ed = editor();
    const int start = int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, first));
    // Up to the next line, so that the line ends are styled too.
    const int lines = int(ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
    const int end = last + 1 < lines
                        ? int(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, last + 1))
                        : int(ed->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const QByteArray bytes = ed->bytes(start, end);
    // bytes returns one byte past the range, which the view leaves out; qMax keeps an empty array
    // from giving a negative size.
    const std::string_view text(bytes.constData(), size_t(qMax(0, int(bytes.size()) - 1)));
    const std::vector<basic::TextSpan> spans = basic::scanSpans(text);

    startStyling(start);
    uint32_t at = 0;
    // Spans are taken in order: the gap before each span and the tail after the last get Default,
    // so exactly text.size() bytes are styled from start.
    for (const basic::TextSpan& s : spans) {
        if (s.offset > at)
            setStyling(int(s.offset - at), Default);
        setStyling(int(s.length), styleOf(s.kind));
        at = s.offset + s.length;
    }
    if (at < text.size())
        setStyling(int(text.size() - at), Default);

    // The depth before the first line comes from the previous line's state, left by an earlier
    // pass; at the top it is 0.
    int depth = first > 0 ? int(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, first - 1)) : 0;
    size_t next = 0;
    size_t lineStart = 0;
    for (int line = first; line <= last; ++line) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        size_t count = 0;
        while (next + count < spans.size() && spans[next + count].offset < lineEnd)
            ++count;
        const int change =
            foldChange(text, std::span<const basic::TextSpan>(spans.data() + next, count));
        next += count;
        // The level holds the depth before the line. An opener keeps the outer level with the
        // header flag; a closer lowers the depth only after its level is set, so it folds with its
        // block, and one at depth 0 changes nothing. Opener, body, closer from depth 0: BASE plus
        // header, BASE + 1, BASE + 1, then depth 0 again.
        int level = QsciScintilla::SC_FOLDLEVELBASE + depth;
        if (change > 0) {
            level |= QsciScintilla::SC_FOLDLEVELHEADERFLAG;
            ++depth;
        } else if (change < 0 && depth > 0) {
            --depth;
        }
        ed->SendScintilla(QsciScintilla::SCI_SETFOLDLEVEL, line, level);
        // Read back as the starting depth of the next line and by styleText's comparison.
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, depth);
        lineStart = lineEnd + 1;
    }
    return depth;
}

} // namespace zk::ide
