// Runs every script under data/ and compares what it prints, and how it fails, with the
// annotations in the script itself:
//
//   ' expect: text          one line of expected output, in order
//   ' error: N line L       the run ends with run-time error N at line L
//   ' compile error: TEXT line L
//                           compilation fails with that message at line L
//
// A script without an error annotation must run to its end.

#include "basic/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string name; // group_file, a valid test name
    fs::path path;
};

// gtest prints the script's path when a case fails.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.path.string();
}

std::vector<Case> findCases() {
    std::vector<Case> cases;
    for (const auto& entry : fs::recursive_directory_iterator(ZK_BASIC_CASES)) {
        if (entry.path().extension() != ".bas")
            continue;
        std::string rel = fs::relative(entry.path(), ZK_BASIC_CASES).replace_extension().string();
        std::replace_if(
            rel.begin(), rel.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        cases.push_back({rel, entry.path()});
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

struct Expectation {
    std::vector<std::string> output;
    bool runtimeError = false;
    bool compileError = false;
    int number = 0;
    std::string message;
    int line = 0;
};

Expectation readExpectation(const std::string& source) {
    Expectation e;
    static const std::regex expect(R"('\s*expect:\s?(.*)$)");
    static const std::regex error(R"('\s*error:\s*(\d+)\s+line\s+(\d+))");
    static const std::regex compile(R"('\s*compile error:\s*(.*?)\s+line\s+(\d+)\s*$)");
    std::istringstream in(source);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (std::regex_search(line, m, compile)) {
            e.compileError = true;
            e.message = m[1];
            e.line = std::stoi(m[2]);
        } else if (std::regex_search(line, m, error)) {
            e.runtimeError = true;
            e.number = std::stoi(m[1]);
            e.line = std::stoi(m[2]);
        } else if (std::regex_search(line, m, expect)) {
            e.output.push_back(m[1]);
        }
    }
    return e;
}

struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(const std::string& name)
        : path(fs::temp_directory_path() /
               ("zk-basic-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
        ::setenv("ZK_BASIC_SCRATCH", path.c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // A script may leave read-only files behind.
        for (const auto& e : fs::recursive_directory_iterator(path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

class Conformance : public ::testing::TestWithParam<Case> {};

TEST_P(Conformance, Script) {
    std::ifstream in(GetParam().path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Expectation want = readExpectation(text.str());

    // Scripts that work with files start with ChDir Environ("ZK_BASIC_SCRATCH"): a fresh
    // empty folder of their own.
    ScratchFolder scratch(GetParam().name);

    basic::Engine engine;
    std::string output;
    std::vector<basic::ErrorReport> errors;
    engine.setErrorCallback([&](const basic::ErrorReport& r) { errors.push_back(r); });
    bool compiled =
        engine.addModule(GetParam().path.filename().string(), text.str()) && engine.compile();
    if (compiled) {
        engine.vm()->setOutput([&](std::string_view s) { output += s; });
        engine.vm()->setStepLimit(50'000'000); // a runaway script fails instead of hanging
        engine.run("Main");
    }

    if (want.compileError) {
        ASSERT_EQ(errors.size(), 1u) << "expected a compile error";
        EXPECT_EQ(errors[0].kind, basic::ErrorReport::Kind::Compile);
        EXPECT_EQ(errors[0].message, want.message);
        EXPECT_EQ(errors[0].line, want.line) << errors[0].format();
        return;
    }
    ASSERT_TRUE(compiled) << (errors.empty() ? "" : errors[0].format());
    std::vector<std::string> lines;
    std::istringstream out(output);
    std::string line;
    while (std::getline(out, line))
        lines.push_back(line);
    EXPECT_EQ(lines, want.output) << "whole output:\n" << output;
    if (want.runtimeError) {
        ASSERT_EQ(errors.size(), 1u) << "expected run-time error " << want.number;
        EXPECT_EQ(errors[0].kind, basic::ErrorReport::Kind::Runtime);
        EXPECT_EQ(errors[0].number, want.number) << errors[0].format();
        EXPECT_EQ(errors[0].line, want.line) << errors[0].format();
    } else {
        EXPECT_TRUE(errors.empty()) << errors[0].format();
    }
}

INSTANTIATE_TEST_SUITE_P(Basic, Conformance, ::testing::ValuesIn(findCases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

} // namespace
