#include "basic/ScriptControl.h"

#include "basic/DispatchObject.h"
#include "basic/Engine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace basic {

namespace {

using namespace std::chrono_literals;

// How often a busy script gives the host its turn.
constexpr auto doEventsInterval = 50ms;
// The file name under which errors in the hidden code are reported.
const std::string hiddenCodeName = "(hidden code)";
const std::string untitledName = "?Untitled";

// The control whose start is under way on this thread, and the control whose script this
// thread runs: their events may call Wait, which must not wait for itself.
thread_local const ScriptControl* startingHere = nullptr;
thread_local const ScriptControl* runningHere = nullptr;

// A path as hosts hand it over: blanks around it and one pair of double quotes are dropped.
std::string unquote(std::string path) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!path.empty() && blank(static_cast<unsigned char>(path.back())))
        path.pop_back();
    size_t first = 0;
    while (first < path.size() && blank(static_cast<unsigned char>(path[first])))
        ++first;
    path.erase(0, first);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    return path;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    text = buffer.str();
    return true;
}

bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

ScriptControl::ScriptControl() : fileName_(untitledName) {}

ScriptControl::~ScriptControl() {
    requestStop();
    Wait();
}

void ScriptControl::setServices(RuntimeServices services) {
    services_ = std::move(services);
}

void ScriptControl::AddExtension(const std::string& name, zk::om::Ref<zk::om::IDispatch> object) {
    std::lock_guard lock(mutex_);
    for (Extension& e : extensions_) {
        if (sameName(e.name, name)) {
            e.object = std::move(object);
            return;
        }
    }
    extensions_.push_back(Extension{name, std::move(object)});
}

void ScriptControl::RemoveExtensions(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(extensions_,
                  [&](const Extension& e) { return name.empty() || sameName(e.name, name); });
}

bool ScriptControl::RunFile(const std::string& fileName) {
    if (Run() != 0)
        return busy();
    std::string path = unquote(fileName);
    std::string source;
    if (readFile(path, source))
        return start(path, source);
    fail("Cannot open the script file \"" + path + "\".");
    return false;
}

void ScriptControl::SetRun(int value) {
    if (value == 0) {
        requestStop();
        return;
    }
    if (Run() != 0)
        return;
    std::string name = fileName_;
    if (!name.empty() && name.front() == '?')
        name.erase(0, 1);
    start(name.empty() ? untitledName.substr(1) : name, code_);
}

void ScriptControl::SetCode(std::string code) {
    if (code != code_)
        changed_ = true;
    code_ = std::move(code);
    SetSelStart(selStart_);
}

void ScriptControl::SetFileName(std::string name) {
    fileName_ = unquote(std::move(name));
    if (fileName_.empty() || fileName_.front() == '?')
        return;
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(fileName_, ec) && !readFile(fileName_, text))
        fail("Cannot open the script file \"" + fileName_ + "\".");
    code_ = std::move(text);
    changed_ = false;
    selStart_ = 0;
    selLength_ = 0;
}

void ScriptControl::SetSelStart(int start) {
    selStart_ = std::clamp(start, 0, int(code_.size()));
    SetSelLength(selLength_);
}

void ScriptControl::SetSelLength(int length) {
    selLength_ = std::clamp(length, 0, int(code_.size()) - selStart_);
}

std::string ScriptControl::ErrorText() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

ErrorReport ScriptControl::lastErrorReport() const {
    std::lock_guard lock(mutex_);
    return lastReport_;
}

void ScriptControl::ExecuteMenuCommand(int command) {
    // A handler that cancels a command and hands it back to the control here must not be
    // asked about it again.
    if (!inOverride_) {
        bool cancel = false;
        if (OnOverrideMenuCommand) {
            inOverride_ = true;
            try {
                OnOverrideMenuCommand(command, cancel);
            } catch (...) {
                inOverride_ = false;
                throw;
            }
            inOverride_ = false;
        }
        if (cancel)
            return;
    }
    switch (command) {
    case menu::New:
        code_.clear();
        fileName_ = untitledName;
        changed_ = false;
        selStart_ = 0;
        selLength_ = 0;
        break;
    case menu::Save:
        save();
        break;
    case menu::FileExit:
        if (OnFileExit)
            OnFileExit();
        break;
    case menu::Start:
        if (Run() != 0)
            Resume();
        else
            SetRun(1);
        break;
    case menu::End:
        SetRun(0);
        break;
    case menu::Pause:
    case menu::StepInto:
    case menu::StepOver:
    case menu::StepOut:
    case menu::ToggleBreakpoint:
    case menu::RunToCursor:
        debugCommand(command);
        break;
    default:
        // Open, Save As, printing, new modules and About need a window.
        break;
    }
}

int ScriptControl::Shutdown() {
    if (Run() == 0)
        return 0;
    requestStop();
    return -1;
}

void ScriptControl::Disconnect() {
    requestStop();
    std::lock_guard lock(mutex_);
    extensions_.clear();
}

void ScriptControl::Wait() {
    if (startingHere == this || runningHere == this)
        return;
    for (;;) {
        {
            std::lock_guard lock(threadMutex_);
            if (thread_.joinable())
                thread_.join();
        }
        if (Run() == 0)
            return;
        // Being started on another thread: the script thread comes soon.
        std::this_thread::sleep_for(1ms);
    }
}

bool ScriptControl::start(const std::string& file, const std::string& source) {
    int idle = 0;
    if (!run_.compare_exchange_strong(idle, 1))
        return busy();
    stopRequested_ = false;
    {
        std::lock_guard lock(mutex_);
        errorText_.clear();
        lastReport_ = ErrorReport{};
    }
    runFile_ = file;
    std::unique_ptr<Engine> engine;
    startingHere = this;
    try {
        engine = compile(file, source);
    } catch (...) {
        // Thrown by a host's handler: the control stays usable.
        startingHere = nullptr;
        run_ = 0;
        throw;
    }
    startingHere = nullptr;
    if (!engine) {
        run_ = 0;
        return false;
    }

    if (debugging_)
        attachDebugger(*engine, file);
    BasicVm* vm = engine->vm();
    vm->setTickHandler([this] {
        if (std::chrono::steady_clock::now() - lastDoEvents_ >= doEventsInterval)
            raiseDoEvents();
    });
    lastDoEvents_ = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        activeVm_ = vm;
    }
    if (stopRequested_)
        vm->requestStop();
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable())
        thread_.join(); // the previous run's thread, already at its end
    thread_ = std::thread(&ScriptControl::runOnScriptThread, this, std::move(engine));
    return true;
}

std::unique_ptr<Engine> ScriptControl::compile(const std::string& file, const std::string& source) {
    auto engine = std::make_unique<Engine>();
    RuntimeServices services = services_;
    services.doEvents = [this, host = services_.doEvents] {
        if (host)
            host();
        raiseDoEvents();
    };
    engine->setServices(std::move(services));
    {
        std::lock_guard lock(mutex_);
        for (const Extension& e : extensions_)
            engine->addGlobal(e.name, wrapDispatch(e.object));
    }
    engine->setErrorCallback([this](const ErrorReport& r) { reportError(r); });
    if (onPrepareEngine)
        onPrepareEngine(*engine);
    if (!hiddenCode_.empty() && !engine->addModule(hiddenCodeName, hiddenCode_))
        return nullptr;
    if (!engine->addModule(file, source) || !engine->compile())
        return nullptr;
    if (onEngineReady)
        onEngineReady(*engine);
    return engine;
}

bool ScriptControl::busy() {
    std::lock_guard lock(mutex_);
    errorText_ = "A script is already running.";
    return false;
}

void ScriptControl::runOnScriptThread(std::unique_ptr<Engine> engine) {
    runningHere = this;
    try {
        engine->run("Main");
    } catch (const std::exception& e) {
        // Thrown by a host's event handler: the run ends like one with an error.
        fail(e.what());
    }
    {
        std::lock_guard lock(mutex_);
        activeVm_ = nullptr;
    }
    releaseDebugger(); // it refers to the engine
    engine.reset();    // the run's values and its references to the extensions go here
    run_ = 0;          // the last touch of this control by this thread
}

void ScriptControl::requestStop() {
    stopRequested_ = true;
    std::lock_guard lock(mutex_);
    if (activeVm_)
        activeVm_->requestStop();
}

void ScriptControl::raiseDoEvents() {
    lastDoEvents_ = std::chrono::steady_clock::now();
    if (OnDoEvents)
        OnDoEvents();
}

void ScriptControl::fail(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        errorText_ = text;
    }
    if (OnErrorAlert)
        OnErrorAlert(text);
}

void ScriptControl::reportError(const ErrorReport& report) {
    if (report.kind == ErrorReport::Kind::Runtime && report.number == err::Stopped &&
        stopRequested_)
        return;
    ErrorReport full = report;
    if (full.file.empty())
        full.file = runFile_; // a run that could not begin (no Sub Main) is the script's fault
    {
        std::lock_guard lock(mutex_);
        lastReport_ = full;
    }
    fail(full.format());
}

void ScriptControl::save() {
    if (fileName_.empty() || fileName_.front() == '?')
        return; // untitled: the host asks for a name (Save As)
    std::ofstream out(fileName_, std::ios::binary | std::ios::trunc);
    out << code_;
    out.close();
    if (!out) {
        fail("File \"" + fileName_ + "\" could not be saved.");
        return;
    }
    changed_ = false;
}

} // namespace basic
