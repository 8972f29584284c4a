// The recent-messages window: clearing, saving and printing (to a PDF file
// chosen in the print dialog, whose text is read back).
#include "settings/SettingsGuiSupport.h"
#include "settings/TfrmRecentMessages.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>

namespace zk::settings::testing {
namespace {

// Each test gets a fresh scratch folder and a window seeded with the same three status messages,
// which the save and print tests expect back in this order.
class RecentMessages : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-messages-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; the
        // folder it returns is removed whole in TearDown.
        folder = mkdtemp(pattern);
        for (const char* line :
             {"Task started: Backup", "COPY: done : Backup", "Task ended: Backup"})
            window.AddStatusMessage(QString::fromLatin1(line));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    TfrmRecentMessages window;
};

TEST_F(RecentMessages, ClearAsksAndNoKeepsTheMessages) {
    ModalAnswers answers;
    answers.expect("ClearQuestion", [](QWidget* box) {
        auto* question = qobject_cast<QMessageBox*>(box);
        // The question defaults to No, so just pressing Enter would keep the messages.
        EXPECT_EQ(static_cast<QAbstractButton*>(question->defaultButton()),
                  question->button(QMessageBox::No));
        question->button(QMessageBox::No)->click();
    });
    window.itmClearClick();
    EXPECT_EQ(window.messages().lines().size(), 3u);
    answers.expect("ClearQuestion", [](QWidget* box) {
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
    });
    window.itmClearClick();
    EXPECT_TRUE(window.messages().lines().empty());
    EXPECT_TRUE(answers.allAnswered());
}

TEST_F(RecentMessages, SaveAsWritesOneLinePerMessage) {
    const std::string path = folder + "/messages.log";
    ModalAnswers answers;
    // The save dialog is answered by its object name; the written file must then hold one
    // newline-ended line per message, in order.
    answers.expect("svdSaveAs", [&](QWidget* dialog) { chooseFile(dialog, path); });
    window.itmSaveAsClick();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Task started: Backup\nCOPY: done : Backup\nTask ended: Backup\n");
}

TEST_F(RecentMessages, PrintsToAPdfFileChosenInThePrintDialog) {
    // pdftotext is needed to read the printed text back, so without it the test is skipped rather
    // than failed.
    if (std::system("command -v pdftotext >/dev/null") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const std::string pdf = folder + "/messages.pdf";
    ModalAnswers answers;
    // The print dialog is accepted with only its file field filled in, which sends the output to
    // that PDF path.
    answers.expect("PrintDialog", [&](QWidget* dialog) {
        // The dialog's own file field, as a user fills it for "Print to file".
        auto* field = dialog->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(field);
        field->setText(QString::fromStdString(pdf));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    window.itmPrintClick();
    ASSERT_TRUE(answers.allAnswered());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // With "-" as its output, pdftotext writes the extracted text to standard output, which
    // runCommand captures for the searches below.
    const e2e::CommandRun text = e2e::runCommand("pdftotext " + e2e::shellQuote(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0) << text.output;
    EXPECT_NE(text.output.find("Task started: Backup"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Task ended: Backup"), std::string::npos) << text.output;
    // The document title shows in pdfinfo's output; only its fixed beginning is checked, not the
    // part in parentheses.
    const e2e::CommandRun info = e2e::runCommand("pdfinfo " + e2e::shellQuote(pdf));
    EXPECT_NE(info.output.find("Zentrik Status Messages ("), std::string::npos) << info.output;
}

} // namespace
} // namespace zk::settings::testing
