// Reading and writing the task file: the magic line, then one record per task.
#include "taskmodel/AtomicFile.h"
#include "taskmodel/PasswordSteps.h"
#include "taskmodel/TaskRecord.h"
#include "taskmodel/ZKTaskList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zk {

std::string TaskFileError::describe() const {
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

std::optional<TaskFileError> ZKTaskList::SaveToFile() const {
    std::vector<std::string> lines{std::string(kTaskFileMagic)};
    bool holdsPasswords = false;
    {
        std::lock_guard lock(mutex_);
        for (const TaskPtr& task : tasks_) {
            appendTaskRecord(*task, lines);
            holdsPasswords = holdsPasswords || std::any_of(task->Steps.begin(), task->Steps.end(),
                                                           StepCarriesPassword);
        }
    }
    // A file with passwords in it is for its owner's eyes only.
    AtomicWrite how;
    if (holdsPasswords)
        how.keepModeBits = 0700;
    const std::optional<mode_t> before = fileMode(FileName);
    if (auto why = writeFileAtomically(FileName, joinLines(lines), how))
        return TaskFileError{FileName, 0, *why};
    if (holdsPasswords && before && (*before & 077) != 0 && Notice) {
        char modes[32];
        std::snprintf(modes, sizeof modes, "%04o to %04o", static_cast<unsigned>(*before),
                      static_cast<unsigned>(*before & 0700));
        Notice(FileName + " holds passwords and could be read by other users: its permissions " +
               "went from " + modes);
    }
    return std::nullopt;
}

TaskFileLoad ZKTaskList::LoadFromFile() {
    using Outcome = TaskFileLoad::Outcome;
    std::error_code ec;
    if (!std::filesystem::exists(FileName, ec) && !ec) {
        // A missing task file is created as an empty one, so that it is
        // recognised as a task file from then on.
        const std::string magic = std::string(kTaskFileMagic) + "\r\n";
        if (auto why = writeFileAtomically(FileName, magic))
            return {Outcome::CannotCreate, {FileName, 0, *why}};
        return {Outcome::CreatedEmpty, {}};
    }
    const auto text = readWholeFile(FileName);
    if (!text)
        return {Outcome::Unreadable, {FileName, 0, "cannot be read"}};

    const std::vector<std::string> lines = splitLines(*text);
    std::vector<TaskPtr> loaded;
    std::size_t pos = 1; // the magic line is checked by IsTaskFile, not here
    while (pos < lines.size()) {
        // Blank lines after the last record (a hand edit) are not a task.
        bool onlyBlankLeft = true;
        for (std::size_t i = pos; i < lines.size() && onlyBlankLeft; ++i)
            onlyBlankLeft = lines[i].empty();
        if (onlyBlankLeft)
            break;

        auto task = std::make_shared<ZKTask>(clock_.now());
        if (auto error = readTaskRecord(lines, pos, *task))
            return {Outcome::Malformed,
                    {FileName, static_cast<int>(error->line) + 1, error->expected}};
        loaded.push_back(std::move(task));
    }

    std::lock_guard lock(mutex_);
    tasks_.reserve(tasks_.size() + loaded.size());
    for (TaskPtr& task : loaded)
        appendLocked(std::move(task));
    return {Outcome::Loaded, {}};
}

bool ZKTaskList::IsTaskFile(const std::string& path) {
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char head[kTaskFileMagic.size()];
    in.read(head, sizeof head);
    return in.gcount() == static_cast<std::streamsize>(sizeof head) &&
           std::string_view(head, sizeof head) == kTaskFileMagic;
}

} // namespace zk
