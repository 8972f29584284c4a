/*
 * Implements zkctl check: it gathers the checker's findings for one task file, orders them by line
 * and prints them, then prints a summary line.
 */
#include "tools/Commands.h"
#include "tools/TaskFileArgs.h"
#include "tools/TaskFileCheck.h"

#include <algorithm>
#include <ostream>

namespace zk::tools {

// Every fault as "FILE:LINE: error|warning: "TASK": text", in the file's
// order, then a summary. Exit 1 when there is an error.
int runCheck(Args args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) {
        err << "usage: zkctl check [FILE]\n";
        return 2;
    }
    const std::string file = args.empty() ? preferredTaskFile() : args[0];
    TaskFileReport report = checkTaskFile(file);
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const FileFinding& a, const FileFinding& b) { return a.line < b.line; });
    for (const FileFinding& finding : report.findings) {
        out << file;
        if (finding.line > 0)
            out << ':' << finding.line;
        out << (finding.error ? ": error: " : ": warning: ");
        if (!finding.task.empty())
            out << '"' << finding.task << "\": ";
        out << finding.message << '\n';
    }
    const int errors = report.errors(), warnings = report.warnings();
    // A file that did not load shows no counts, only its name before the verdict.
    if (report.loaded)
        out << file << ": " << report.tasks << " tasks (" << report.active << " active, "
            << report.steps << " steps)";
    else
        out << file;
    // Singular and plural follow the counts; for example, 1 error and 2 warnings print ": 1 error,
    // 2 warnings".
    if (errors == 0 && warnings == 0)
        out << ": a good task file\n";
    else
        out << ": " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
            << (warnings == 1 ? " warning\n" : " warnings\n");
    // Warnings alone still exit with 0.
    return errors > 0 ? 1 : 0;
}

} // namespace zk::tools
