/*
 * Builds a file URL under help/ in the program folder, adding the anchor as its fragment only when
 * it is not empty, and passes it to the desktop to open.
 */
#include "ide/HelpPages.h"

#include "common/ProgramFolders.h"

#include <QDesktopServices>
#include <QUrl>

namespace zk::ide {

QUrl helpUrl(const QString& page, const QString& anchor) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(ProgramFolder()) +
                                   QStringLiteral("help/") + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

bool openHelp(const QString& page, const QString& anchor) {
    return QDesktopServices::openUrl(helpUrl(page, anchor));
}

} // namespace zk::ide
