// Every input kept under tests/fuzz/regressions/NAME/ (each once crashed a reader, or is a known
// hostile case) goes again through the entry its harness uses; under the asan preset a fault
// there fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/Entries.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputRunsThroughItsHarnessEntry) {
    struct Harness {
        const char* name;
        void (*entry)(std::string_view);
    } harnesses[] = {
        {"data", &fuzz::DataFile},
        {"settings", &fuzz::SettingsFile},
        {"input", &fuzz::InputScript},
        {"cli", &fuzz::CommandLine},
    };
    int replayed = 0;
    for (auto& h : harnesses) {
        const fs::path folder = fs::path(BS_SOURCE_DIR) / "tests" / "fuzz" / "regressions" / h.name;
        if (!fs::is_directory(folder)) continue;
        for (auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            h.entry(bytes);
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 3) << "the known hostile data files are kept";
}

}  // namespace
}  // namespace bs
