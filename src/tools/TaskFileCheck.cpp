/*
 * Checks a whole task file and gathers its findings, with line numbers, into a TaskFileReport.
 * checkTaskFile first rejects a missing file. It strips a UTF-8 byte-order mark into a scratch
 * copy so the file can still be loaded, then loads it through ZKTaskList. FileCheck walks the
 * tasks in order, with RecordLines tracking where each record starts. FileCheck keeps task names
 * and active hotkeys across tasks, so each duplicate points at the first holder, and every step
 * line goes through checkStepLine.
 */
#include "tools/TaskFileCheck.h"

#include "taskmodel/Hotkey.h"
#include "taskmodel/StepLine.h"
#include "taskmodel/ZKTaskList.h"
#include "tools/StepLineCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace zk::tools {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the parts of one record sit in the file (1-based lines).
struct RecordLines {
    // The line of the task's name; every other position is an offset from it.
    int name;
    int steps() const { return name + 11; }
    int hotkey(const ZKTask& task) const {
        return name + 15 +
               static_cast<int>(task.Steps.size() + task.DisabledSteps.size() +
                                task.Details.size());
    }
    int next(const ZKTask& task) const { return hotkey(task) + 2; }
};

class FileCheck {
public:
    explicit FileCheck(TaskFileReport& report) : report_(report) {}

    void add(bool error, int line, const std::string& task, std::string message) {
        report_.findings.push_back({error, line, task, std::move(message)});
    }

    void checkSteps(const ZKTask& task, RecordLines at) {
        // Loops cannot nest, so one flag and the line of the open BEGINLOOP are enough.
        bool inLoop = false;
        int loopLine = 0;
        for (std::size_t i = 0; i < task.Steps.size(); ++i) {
            const std::string& step = task.Steps[i];
            const int line = at.steps() + static_cast<int>(i);
            for (const Finding& finding : checkStepLine(step))
                add(finding.error, line, task.TaskName, finding.message);
            // Every step is checked on its own, but remarks and disabled steps take no part in
            // loop matching.
            if (IsRemark(step) || task.isStepDisabled(i))
                continue;
            const std::string keyword = ExtractKeyword(step);
            if (keyword == "BEGINLOOP") {
                if (inLoop)
                    add(true, line, task.TaskName,
                        "a loop inside the loop of line " + std::to_string(loopLine) +
                            ": loops do not nest");
                inLoop = true;
                loopLine = line;
            } else if (keyword == "ENDLOOP") {
                if (!inLoop)
                    add(true, line, task.TaskName, "ENDLOOP without a BEGINLOOP before it");
                std::string rest = ExtractParameters(step, keyword);
                // Only the first parameter of ENDLOOP is read, and a 0 there warns.
                if (PopParameter(rest) == "0")
                    add(false, line, task.TaskName, "a loop of 0 passes runs its block once");
                inLoop = false;
            }
        }
        // An unclosed loop is reported on its BEGINLOOP line.
        if (inLoop)
            add(true, loopLine, task.TaskName, "BEGINLOOP without an ENDLOOP after it");
    }

    void checkSchedule(const ZKTask& task, RecordLines at) {
        // Only scheduled, repeating tasks are checked. The frequency, interval and interval type
        // sit two, three and four lines below the name.
        if (!task.hasTrigger(Trigger::Scheduled) || task.Frequency == 0)
            return;
        if (task.Frequency != 1)
            add(true, at.name + 2, task.TaskName,
                "the frequency must be 0 (once) or 1 (repeating), not " +
                    std::to_string(task.Frequency));
        if (task.Interval < 1)
            add(true, at.name + 3, task.TaskName,
                "the interval must be 1 or more, not " + std::to_string(task.Interval));
        if (task.IntervalType < IntervalType::Minutes || task.IntervalType > IntervalType::Seconds)
            add(true, at.name + 4, task.TaskName,
                "unknown interval type " + std::to_string(task.IntervalType) +
                    " (0 minutes, 1 hours, 2 days, 3 weeks, 4 weekdays, 5 weekend days, 6 "
                    "bi-weeks, 7 months, 8 quarters, 9 years, 10 seconds)");
    }

    // Only the first active task with a combination gets it from the desktop.
    void checkHotkey(const ZKTask& task, RecordLines at) {
        if (!task.hasTrigger(Trigger::Hotkey))
            return;
        const int line = at.hotkey(task);
        const auto parts = decodeHotkey(task.Hotkey);
        if (!parts) {
            add(true, line, task.TaskName,
                task.Hotkey.empty() ? "the hotkey trigger is set but the task has no hotkey"
                                    : "the hotkey \"" + task.Hotkey + "\" cannot be read");
            return;
        }
        const std::string shown = hotkeyShortcutText(task.Hotkey);
        if (!parts->ctrl && !parts->alt)
            add(false, line, task.TaskName,
                "the hotkey \"" + task.Hotkey +
                    "\" has neither Ctrl (%) nor Alt (^): it takes the key from every program");
        if (!task.Active)
            return;
        // The map key is the modifiers and the key together. try_emplace keeps the first task, so
        // each later active task with the same combination gets an error naming that first task.
        // Inactive tasks are checked only for readability and modifiers.
        const auto [first, added] = hotkeys_.try_emplace(
            std::make_tuple(parts->ctrl, parts->alt, parts->shift, parts->key), task.TaskName);
        if (!added)
            add(true, line, task.TaskName,
                "the hotkey " + (shown.empty() ? task.Hotkey : shown) +
                    " is also the hotkey of \"" + first->second + "\": only one task can have it");
    }

    void checkTask(const ZKTask& task, RecordLines at) {
        // Empty names are not recorded in names_, so each unnamed task gets only the nameless
        // error. A repeated name points at the line of its first task.
        if (task.TaskName.empty())
            add(true, at.name, task.TaskName, "a task without a name");
        else if (const auto [first, added] = names_.try_emplace(task.TaskName, at.name); !added)
            add(true, at.name, task.TaskName,
                "a second task of this name (the first is on line " +
                    std::to_string(first->second) + "): the programs only ever find the first");
        if (task.hasTrigger(Trigger::WindowAppears) && task.WindowName.empty())
            add(true, at.hotkey(task) + 1, task.TaskName,
                "the window trigger is set but the task names no window");
        checkSchedule(task, at);
        checkHotkey(task, at);
        checkSteps(task, at);
    }

private:
    TaskFileReport& report_;
    std::map<std::string, int> names_;
    std::map<std::tuple<bool, bool, bool, char32_t>, std::string> hotkeys_;
};

// A scratch copy of the file without its byte-order mark, removed with it.
class StrippedCopy {
public:
    explicit StrippedCopy(const std::string& text) {
        std::string pattern = (fs::temp_directory_path() / "zkctl-check.XXXXXX").string();
        // mkstemp replaces the XXXXXX and creates the file, which is closed here and written again
        // by path. When mkstemp fails, path_ stays empty and nothing is written.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return;
        ::close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << text.substr(kByteOrderMark.size());
    }
    // Removes the scratch file when the copy goes out of scope, ignoring any error.
    ~StrippedCopy() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

int TaskFileReport::errors() const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [](const auto& f) { return f.error; }));
}

int TaskFileReport::warnings() const {
    // Every finding that is not an error is a warning.
    return static_cast<int>(findings.size()) - errors();
}

TaskFileReport checkTaskFile(const std::string& path) {
    TaskFileReport report;
    FileCheck check(report);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        check.add(true, 0, "", "no such task file");
        return report;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string readable = path;
    std::unique_ptr<StrippedCopy> copy;
    // The mark is reported as an error, but checking continues on the stripped copy so the rest of
    // the file is still examined.
    if (text.starts_with(kByteOrderMark)) {
        check.add(true, 1, "",
                  "the file begins with a UTF-8 byte-order mark, so the programs do not take it "
                  "for a task file: save it without one");
        copy = std::make_unique<StrippedCopy>(text);
        readable = copy->path();
    }
    if (!ZKTaskList::IsTaskFile(readable)) {
        check.add(true, 1, "", "expected the task file's first line \"__ZKTLST__\"");
        return report;
    }
    ZKTaskList list(readable);
    const TaskFileLoad load = list.LoadFromFile();
    if (!load.ok()) {
        check.add(true, load.error.line, "", load.error.message);
        return report;
    }
    report.loaded = true;
    RecordLines at{2};
    for (int i = 0; i < list.Count(); ++i) {
        const TaskPtr task = list.TaskAt(i);
        ++report.tasks;
        // Adds 1 for each active task, as the bool promotes to int.
        report.active += task->Active;
        report.steps += static_cast<int>(task->Steps.size());
        check.checkTask(*task, at);
        at = RecordLines{at.next(*task)};
    }
    return report;
}

} // namespace zk::tools
