#include "platform/engine/JsonReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace bs {

// The engine's one name for a parsed document (Reflect.h gives the same): in a batched build
// a second one of our own in this file would hide it.
using Json = nlohmann::json;

namespace {

const char* KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// "line L, column C" of a position as nlohmann counts it (characters read, the failing one last).
std::string LineColumn(std::string_view text, size_t position) {
    size_t at = std::min(position > 0 ? position - 1 : 0, text.size());
    long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    size_t lineStart = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the document as nlohmann's own DOM reader does, while it keeps the path to the value
// being read, so that a failure can name it and nesting can stop at the limit.
class BoundedReader {
public:
    BoundedReader(Json& out, std::string_view text, JsonError& error) : dom_(out, false), text_(text), error_(error) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(Json::string_t& k) {
        levels_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        levels_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() {
        levels_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (e.id == 406) {
            // A number beyond a double: nlohmann would throw out_of_range from deep in the parse.
            error_.pointer = Pointer();
            // The position is that of the number's last character; the line shows where it begins.
            const size_t start = position >= token.size() ? position - token.size() + 1 : position;
            const std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
            error_.problem = "number " + shown + " is out of range (" + LineColumn(text_, start) + ")";
        } else {
            std::string what = e.what();
            if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
            error_.pointer.clear();
            error_.problem = LineColumn(text_, position) + ": not valid JSON (" + what + ")";
        }
        return false;
    }

private:
    struct Level {
        bool list = false;
        size_t count = 0;  // values read so far in a list
        std::string key;   // key of the value being read in an object
    };

    // A value begins: in a list it takes the next index.
    bool Value() {
        if (!levels_.empty() && levels_.back().list) ++levels_.back().count;
        return true;
    }
    bool Open(bool list) {
        if (levels_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
            error_.pointer = Pointer();
            error_.problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        Value();
        levels_.push_back(Level{list, 0, {}});
        return true;
    }
    // Pointer of the value about to be read (not counted in its list yet).
    std::string Pointer() const {
        std::string out;
        for (size_t i = 0; i < levels_.size(); ++i) {
            const Level& l = levels_[i];
            out += '/';
            if (l.list) {
                // Outer lists counted the value that holds the next level; the innermost one
                // has not counted the value about to be read.
                out += std::to_string(i + 1 < levels_.size() ? l.count - 1 : l.count);
                continue;
            }
            out += PointerToken(l.key);
        }
        return out;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::string_view text_;
    JsonError& error_;
    std::vector<Level> levels_;
};

}  // namespace

std::string PointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::optional<Json> ParseJson(std::string_view text, JsonError& error) {
    Json out;
    BoundedReader reader(out, text, error);
    if (!Json::sax_parse(text.begin(), text.end(), &reader)) {
        if (error.problem.empty()) error.problem = "not valid JSON";
        return std::nullopt;
    }
    return out;
}

}  // namespace bs

namespace bs {

bool ReadRegularFile(const std::filesystem::path& file, uintmax_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    // Without O_NONBLOCK a named pipe with no writer would hold the open forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = std::string("not a regular file (") + KindOfFile(st.st_mode) + ")";
        ok = false;
    } else if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    // The size can change under us: read no more than the cap allows either way.
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ok = false;
        } else if (text.size() + static_cast<size_t>(n) > maxBytes) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        } else {
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

}  // namespace bs
