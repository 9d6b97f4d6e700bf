#pragma once
// A headless world for tests: fixed frame time, a fixed seed, its own temporary data directory,
// and optionally its own temporary assets directory written from strings.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/World.h"

namespace bs::test {

/// A fresh directory under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    /// Writes `text` to `relative` (making folders), returns the full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

/// The whole of a text file ("" when it cannot be read).
std::string ReadText(const std::filesystem::path& file);

inline constexpr float kFrame = 1.0f / 60.0f;

class TestWorld {
public:
    /// A world on the game's own assets.
    TestWorld();
    /// A world on assets written into a temporary folder (see `assets`).
    explicit TestWorld(bool ownAssets);
    ~TestWorld();

    World& operator*() { return *world; }
    World* operator->() { return world.get(); }
    /// Runs `n` frames of `dt` seconds.
    void Frames(int n, float dt = kFrame);
    /// Makes a new world (a restart of the app) on the same data and assets folders.
    void Restart();

    TempDir data;
    TempDir assets;
    std::unique_ptr<World> world;

private:
    WorldConfig Config() const;
    bool ownAssets_ = false;
};

}  // namespace bs::test
