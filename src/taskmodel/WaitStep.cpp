/*
 * Reads a WAIT parameter text by position with splitWait, then parses and checks its numbers in
 * readWaitStep, returning either a filled WaitStep or the first problem found.
 */
#include "taskmodel/WaitStep.h"

#include "taskmodel/Decimal.h"

#include <algorithm>
#include <limits>

namespace zk {
namespace {

struct WaitFields {
    std::string title, duration, unit, interval, action, taskName;
};

WaitFields splitWait(std::string_view text) {
    WaitFields f;
    // The first character is skipped as the opening quote without being checked. For example,
    // "Hi",5,1,2,0,"Job" gives Hi, 5, 1, 2, 0 and Job.
    std::size_t pos = text.empty() ? 0 : 1; // the opening quote
    auto upTo = [&](char stop) {
        const std::size_t from = std::min(pos, text.size());
        // A missing stop character takes the rest of the text, and pos then lies past the end, so
        // every later field comes out empty.
        const std::size_t end = std::min(text.find(stop, from), text.size());
        pos = end + 1;
        return std::string(text.substr(from, end - from));
    };
    f.title = upTo('"');
    ++pos; // the comma after the closing quote
    f.duration = upTo(',');
    f.unit = upTo(',');
    f.interval = upTo(',');
    f.action = upTo(',');
    if (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        // The task name is what is left once its first and last characters, the quotes, are
        // dropped.
        f.taskName = rest.size() >= 2 ? std::string(rest.substr(1, rest.size() - 2)) : "";
    }
    return f;
}

WaitStepRead fail(std::string message) {
    return {std::nullopt, {std::move(message)}};
}

} // namespace

WaitStepRead readWaitStep(std::string_view parameters) {
    const WaitFields f = splitWait(parameters);
    struct Number {
        const char* what;
        const std::string& text;
        int* out;
    };
    WaitStep step;
    step.title = f.title;
    int duration = 0;
    // The numbers are checked in this order, and the first one that does not parse is the one
    // reported.
    for (const Number& n : {Number{"how long to wait", f.duration, &duration},
                            Number{"the check interval", f.interval, &step.interval},
                            Number{"the action", f.action, &step.action}}) {
        const auto value = parseDecimal(n.text);
        if (!value)
            return fail(std::string("expected ") + n.what + " as a whole number, got \"" + n.text +
                        "\"");
        *n.out = *value;
    }
    // The unit is compared as text, so only exactly "0" or "1" passes.
    if (f.unit != "0" && f.unit != "1")
        return fail("expected the unit 0 (seconds) or 1 (minutes), got \"" + f.unit + "\"");
    if (step.interval < 1)
        return fail("the check interval must be 1 second or more, got \"" + f.interval + "\"");
    if (step.action < 0 || step.action > 2)
        return fail("expected the action 0, 1 or 2, got \"" + f.action + "\"");
    if (step.action == 0 && f.taskName.empty())
        return fail("the action \"start this task\" names no task");
    // Bounds the minutes so that duration × 60 below stays within int; for example, 5 minutes
    // become 300 seconds.
    constexpr int kMaxMinutes = std::numeric_limits<int>::max() / 60;
    if (f.unit == "1" && (duration > kMaxMinutes || duration < -kMaxMinutes))
        return fail("the wait of " + f.duration + " minutes is too long");
    step.seconds = f.unit == "1" ? duration * 60 : duration;
    step.taskName = f.taskName;
    return {step, {}};
}

} // namespace zk
