#include "platform/engine/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace bs {
namespace fs = std::filesystem;

fs::path Settings::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "bricksiege";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "bricksiege";
    return fs::current_path() / ".bricksiege";
}

void Settings::Open(fs::path file) {
    file_ = std::move(file);
    values_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;

    std::string problem;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        problem = "cannot be read";
    } else {
        std::stringstream text;
        text << in.rdbuf();
        auto j = nlohmann::json::parse(text.str(), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            problem = "is not a settings file";
        } else {
            for (auto& [key, value] : j.items()) {
                if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
                    problem = "has a bad value for \"" + key + "\"";
                    values_.clear();
                    break;
                }
                values_[key] = value.get<int>();
            }
        }
    }
    if (problem.empty()) return;

    // Keep the broken file for a look later and go on with defaults.
    fs::path aside = file_;
    aside += ".corrupt";
    fs::rename(file_, aside, ec);
    log::Error("settings file " + file_.string() + " " + problem + "; kept as " + aside.string() +
               ", using defaults");
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

void Settings::DeleteAll() { values_.clear(); }

bool Settings::Save() {
    if (file_.empty()) return false;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);

    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump(2) + "\n";

    fs::path temp = file_;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        log::Error("cannot write settings to " + temp.string());
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && beforeRename) ok = beforeRename(temp);
    if (ok) {
        fs::rename(temp, file_, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        log::Error("cannot save settings to " + file_.string());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace bs
