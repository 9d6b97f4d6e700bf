#pragma once
#include "platform/backends/BackendGuard.h"

#include <memory>
#include <string>

namespace bs {

class AudioSink;

/// Opens the audio device through SDL. nullptr and `why` when there is none to be had.
std::unique_ptr<AudioSink> OpenSdlAudioDevice(std::string& why);

}  // namespace bs
