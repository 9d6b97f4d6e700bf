/*
 * Gives each test a world of its own on temporary directories that vanish with it. The fixed seed
 * and headless setup are the same for every world built here, and Restart builds a second one on
 * the same data, as a new launch would.
 */
#include "tests/support/TestWorld.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace bs::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test processes running at once, the counter the directories within
    // one.
    path_ = std::filesystem::temp_directory_path() /
            ("bricksiege-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TestWorld::TestWorld() : TestWorld(false) {}

TestWorld::TestWorld(bool ownAssets) : ownAssets_(ownAssets) { world = std::make_unique<World>(Config()); }

TestWorld::~TestWorld() { world.reset(); }

WorldConfig TestWorld::Config() const {
    WorldConfig c;
    c.headless = true;
    c.seed = 7;
    c.dataDir = data.path();
    c.assetsDir = ownAssets_ ? assets.path() : std::filesystem::path(BS_SOURCE_DIR) / "assets";
    return c;
}

void TestWorld::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world->Frame(dt);
}

void TestWorld::Restart() {
    // The old world goes first; otherwise the new one would be built on the same data directory
    // while the old still lived.
    world.reset();
    world = std::make_unique<World>(Config());
}

}  // namespace bs::test
