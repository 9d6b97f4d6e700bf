// libFuzzer harness: see tests/fuzz/Entries.h (bs::fuzz::CommandLine).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/Entries.h"

// Passes the size along because the input has no closing zero and may hold zeros inside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bs::fuzz::CommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
