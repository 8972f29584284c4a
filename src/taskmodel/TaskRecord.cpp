/*
 * Turns a task into its record lines and back, and splits and joins the CR LF text those lines
 * travel in. appendTaskRecord writes the fields in one fixed order, each list after its count.
 * readTaskRecord reads them in the same order through RecordReader, which stops at the first bad
 * line and reports its index. The task data text uses the same two functions with the short
 * launch-line form, and readTaskDataText fills a scratch task first.
 */
#include "taskmodel/TaskRecord.h"

#include "taskmodel/Decimal.h"

namespace zk {

namespace {

std::string taskDataLaunchLine(DateTime when) {
    const DateTimeParts parts = decodeDateTime(when);
    // Milliseconds are not looked at: a launch at 00:00:00.250 is still written as the date alone.
    const bool midnight = parts.hour == 0 && parts.minute == 0 && parts.second == 0;
    return midnight ? formatShortDate(when) : formatShortDate(when) + " " + formatLongTime(when);
}

std::optional<DateTime> parseTaskDataLaunchLine(std::string_view text, DateTimeParseError* why) {
    // The date alone stands for midnight.
    if (text.find(' ') == std::string_view::npos)
        return parseTaskFileDateTime(std::string(text) + " 12:00:00 AM", why);
    return parseTaskFileDateTime(text, why);
}

} // namespace

// Writes 17 lines plus one per entry of Steps, DisabledSteps and Details; any change to this order
// must be mirrored in readTaskRecord.
void appendTaskRecord(const ZKTask& task, std::vector<std::string>& lines, LaunchLineForm form) {
    auto number = [&](std::int32_t n) { lines.push_back(std::to_string(n)); };
    auto flag = [&](bool b) { lines.push_back(b ? "1" : "0"); };
    auto list = [&](const std::vector<std::string>& entries) {
        number(static_cast<std::int32_t>(entries.size()));
        lines.insert(lines.end(), entries.begin(), entries.end());
    };
    lines.push_back(task.TaskName);
    lines.push_back(form == LaunchLineForm::TaskFile ? formatTaskFileDateTime(task.LaunchDateTime)
                                                     : taskDataLaunchLine(task.LaunchDateTime));
    number(task.Frequency);
    number(task.Interval);
    number(task.IntervalType);
    flag(task.Active);
    number(task.Reserved);
    number(task.LateFlags);
    flag(task.Running);
    flag(task.Holding);
    list(task.Steps);
    list(task.DisabledSteps);
    number(task.TaskTriggers);
    list(task.Details);
    number(task.Events);
    lines.push_back(task.Hotkey);
    lines.push_back(task.WindowName);
}

namespace {

class RecordReader {
public:
    RecordReader(std::span<const std::string> lines, std::size_t& pos, const std::string& taskName)
        : lines_(lines), pos_(pos), taskName_(taskName) {}

    // Holds the first failure only: once it is set, next returns nullptr, so every later read
    // yields 0, false or no entry and pos stops moving.
    std::optional<RecordError> error;

    const std::string* next(const char* what) {
        if (error)
            return nullptr;
        if (pos_ >= lines_.size()) {
            // The line reported is lines_.size(), one past the last line, since the record ran out
            // rather than a line being wrong.
            fail(lines_.size(), std::string("the file ends inside the task \"") + taskName_ +
                                    "\": expected " + what);
            return nullptr;
        }
        return &lines_[pos_++];
    }

    std::int32_t number(const char* what) {
        const std::string* line = next(what);
        if (!line)
            return 0;
        const auto value = parseDecimal(*line);
        if (!value) {
            // pos_ - 1 is the line just taken, which next has already stepped past.
            fail(pos_ - 1, std::string("expected ") + what + " as a decimal number");
            return 0;
        }
        return *value;
    }

    bool flag(const char* what) { return number(what) != 0; }

    std::int32_t count(const char* what) {
        const std::int32_t n = number(what);
        // A negative count is reported but still returned; the caller stores it, and list reads no
        // entries for it.
        if (!error && n < 0)
            fail(pos_ - 1, std::string("expected ") + what + " of 0 or more");
        return n;
    }

    void list(const char* what, std::int32_t n, std::vector<std::string>& out) {
        for (std::int32_t i = 0; i < n && !error; ++i)
            if (const std::string* line = next(what))
                out.push_back(*line);
    }

    void fail(std::size_t line, std::string expected) {
        error = RecordError{line, std::move(expected)};
    }

    std::size_t pos() const { return pos_; }

private:
    std::span<const std::string> lines_;
    // Bound to the caller's index, so reading advances the very pos that was passed to
    // readTaskRecord.
    std::size_t& pos_;
    // Bound by reference to task.TaskName, so once the first line has been read, messages name the
    // task being read.
    const std::string& taskName_;
};

} // namespace

std::optional<RecordError> readTaskRecord(std::span<const std::string> lines, std::size_t& pos,
                                          ZKTask& task, LaunchLineForm form) {
    RecordReader r(lines, pos, task.TaskName);
    if (const std::string* name = r.next("the task name"))
        task.TaskName = *name;
    if (const std::string* when = r.next("the launch date and time")) {
        DateTimeParseError why;
        const auto value = form == LaunchLineForm::TaskFile ? parseTaskFileDateTime(*when, &why)
                                                            : parseTaskDataLaunchLine(*when, &why);
        if (value)
            task.LaunchDateTime = *value;
        else
            r.fail(r.pos() - 1, "expected " + why.expected);
    }
    task.Frequency = r.number("the frequency");
    task.Interval = r.number("the interval");
    task.IntervalType = r.number("the interval type");
    task.Active = r.flag("the active flag");
    task.Reserved = r.number("the reserved value");
    task.LateFlags = r.number("the late-task flags");
    task.Running = r.flag("the running flag");
    task.Holding = r.flag("the holding flag");
    task.StepsReadCount = r.count("the number of steps");
    r.list("a step line", task.StepsReadCount, task.Steps);
    task.DisabledStepsReadCount = r.count("the number of switched-off steps");
    r.list("a switched-off step position", task.DisabledStepsReadCount, task.DisabledSteps);
    task.TaskTriggers = r.number("the triggers");
    task.DetailsReadCount = r.count("the number of detail lines");
    r.list("a detail line", task.DetailsReadCount, task.Details);
    task.Events = r.number("the events");
    if (const std::string* hotkey = r.next("the hotkey line"))
        task.Hotkey = *hotkey;
    if (const std::string* window = r.next("the window name line"))
        task.WindowName = *window;
    return r.error;
}

std::string taskDataText(const ZKTask& task) {
    std::vector<std::string> lines;
    appendTaskRecord(task, lines, LaunchLineForm::TaskData);
    return joinLines(lines);
}

std::optional<RecordError> readTaskDataText(std::string_view text, ZKTask& task) {
    const std::vector<std::string> lines = splitLines(text);
    // A scratch task, so that a failing read leaves task as it was; only on success is it copied
    // over by AssignTask.
    ZKTask read;
    std::size_t pos = 0;
    if (auto error = readTaskRecord(lines, pos, read, LaunchLineForm::TaskData))
        return error;
    // Whatever the Running line held is overwritten here.
    read.Running = true;
    AssignTask(read, task);
    return std::nullopt;
}

std::vector<std::string> splitLines(std::string_view text) {
    // The first line end says how the text ends its lines: CR LF, LF, or a
    // lone CR (an old editor's habit), so that such a file is not one line.
    const std::size_t firstEnd = text.find_first_of("\r\n");
    // Lone-CR mode needs the first CR to be followed by something other than LF, or to end the
    // text: "a\rb\r" splits at CR into a and b, and "a\r\nb\r\n" splits at LF into a and b.
    const bool loneCarriageReturns = firstEnd != std::string_view::npos && text[firstEnd] == '\r' &&
                                     (firstEnd + 1 == text.size() || text[firstEnd + 1] != '\n');
    const char lineEnd = loneCarriageReturns ? '\r' : '\n';
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Stops when start reaches the end, so a final line end adds no empty line and an empty text
    // gives no lines.
    while (start < text.size()) {
        std::size_t end = text.find(lineEnd, start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR just before the split point is dropped; in LF mode, lone CRs elsewhere stay
        // inside the line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

std::string joinLines(std::span<const std::string> lines) {
    std::size_t size = 0;
    // Reserves the exact size: each line plus its two-character CR LF.
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace zk
