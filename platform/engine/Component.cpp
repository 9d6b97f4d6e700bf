/*
 * Switches components on and off and runs their sequences and entry points by name, looked up in
 * the tables of the component's type. A miss returns false; only the sequence lookup logs it. What
 * an entry throws ends in one log line, built by rethrowing the exception being handled, so
 * ReportThrow must run inside a catch block.
 */
#include "platform/engine/Component.h"

#include <exception>
#include <new>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/World.h"

namespace bs {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    world().UpdateRunnable(*this);
}

bool Component::StartSequence(std::string_view name) {
    auto it = type_->sequences.find(name);
    if (it == type_->sequences.end()) {
        log::Error(type_->name + " has no timed sequence \"" + std::string(name) + "\"");
        return false;
    }
    // The lambda borrows the local `it`, so it must be called before this function returns.
    world().scheduler().StartNamed(it->first, [&] { return it->second(*this); });
    return true;
}

void Component::StopAllSequences() { world().scheduler().StopOwner(this); }

bool Component::CallEntry(std::string_view name) {
    auto it = type_->entries.find(name);
    if (it == type_->entries.end()) return false;
    try {
        it->second(*this);
    } catch (...) {
        detail::ReportThrow(*this, it->first);
    }
    // True means the entry was found, even if it threw.
    return true;
}

namespace detail {
void ReportThrow(const Component& c, std::string_view step) noexcept {
    try {
        // Rethrown only to spot bad_alloc; the exception stays current for the overload below.
        throw;
    } catch (const std::bad_alloc&) {
        c.world().NoteOutOfMemory();
    } catch (...) {
    }
    ReportThrow(c.gameObject().name, c.type().name, step);
}

void ReportThrow(std::string_view object, std::string_view component, std::string_view step) noexcept {
    try {
        std::string line(object);
        line += '/';
        line += component;
        line += '.';
        line += step;
        line += ": ";
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // Caught first because bad_alloc is itself a std::exception.
            line += "out of memory";
        } catch (const std::exception& e) {
            line += e.what();
        } catch (...) {
            line += "unknown exception";
        }
        log::Error(line);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}
}  // namespace detail

}  // namespace bs
