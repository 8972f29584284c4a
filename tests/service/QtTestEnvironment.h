#pragma once
// One QApplication for the whole test program, on the offscreen platform so
// that widgets need no display.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace zk::testing {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "service_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

inline const bool kQtEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new QtEnvironment), true);

} // namespace zk::testing
