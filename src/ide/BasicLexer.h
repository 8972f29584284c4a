#pragma once
// Highlighting and folding for the editor from the engine's own lexer, so that what the
// editor colours is what the engine reads. Lines are independent for the lexer, so each
// request styles whole lines only; a line's fold depth is kept in its line state, which lets
// a request start anywhere.

#include <Qsci/qscilexercustom.h>

namespace zk::ide {

class BasicLexer final : public QsciLexerCustom {
public:
    enum Style {
        Default = 0,
        Keyword,
        Identifier,
        Number,
        String,
        Date,
        Comment,
        Operator,
        Invalid
    };

    explicit BasicLexer(QObject* parent = nullptr);

    const char* language() const override { return "BASIC"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Colours from the application's palette: readable on light and dark themes alike.
    void applyPalette(const QPalette& palette);

private:
    // Styles and folds whole lines [first, last]; returns the fold depth after the last line.
    int styleLines(int first, int last);
};

} // namespace zk::ide
