#pragma once
// What each fuzz harness feeds its input through. The harnesses (harness/, built with the `fuzz`
// preset) and the regression test that replays every kept input call the same functions.
#include <string_view>

namespace bs::fuzz {

/// The bytes as a template, a scene and an animation controller: the validator reads them, then
/// the scene is loaded and the template copied into a world, as a game run would.
void DataFile(std::string_view bytes);
/// The bytes as settings.json, opened as at start-up (a bad file is moved aside); then as a
/// file outside the data folder that settings.json links to, which a save must leave as it was
/// unless it is a settings file. "link:pipe", "link:folder" and "link:device" link to a named
/// pipe, a folder and /dev/zero instead.
void SettingsFile(std::string_view bytes);
/// The bytes as an --input script.
void InputScript(std::string_view bytes);
/// The bytes as a command line, one argument a line, read as the game's main reads it.
void CommandLine(std::string_view bytes);

}  // namespace bs::fuzz
