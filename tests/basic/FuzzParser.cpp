// libFuzzer target: any text must lex, parse and compile to a result or a compile error,
// never to a crash, a hang or a sanitizer report.

#include "basic/Engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    basic::Engine engine;
    engine.setErrorCallback([](const basic::ErrorReport&) {});
    std::string_view source(reinterpret_cast<const char*>(data), size);
    if (engine.addModule("fuzz.bas", source))
        engine.compile();
    return 0;
}
