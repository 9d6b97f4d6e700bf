#include "platform/backends/BackendGuard.h"

#include "platform/backends/sdl/SdlAudio.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>

#include "platform/audio/Audio.h"
#include "platform/audio/Effects.h"

namespace bs {
namespace {

// While the audio drivers look for a device, what they print themselves goes nowhere: with no
// sound card ALSA's library writes eight lines of its own to stderr (and a sound server's client
// more), before our one line says there is no device.
class QuietStderr {
public:
#ifdef __EMSCRIPTEN__
    QuietStderr() = default;
#else
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
#endif
};

// The audio device: SDL pulls mixed samples from its own thread; Play starts a voice under the
// device lock.
class SdlAudioSink : public AudioSink {
public:
    static std::unique_ptr<SdlAudioSink> Open(std::string& why) {
        [[maybe_unused]] QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        // About 12 ms a buffer: effects start with the blow that raised them.
        want.samples = 256;
        want.callback = &SdlAudioSink::Fill;
        auto sink = std::unique_ptr<SdlAudioSink>(new SdlAudioSink());
        want.userdata = sink.get();
        SDL_AudioSpec have{};
        sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (sink->device_ == 0) {
            why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        SDL_PauseAudioDevice(sink->device_, 0);
        return sink;
    }
    ~SdlAudioSink() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void Play(Sound sound, float gain) override {
        SDL_LockAudioDevice(device_);
        mixer_.Start(sound, gain);
        SDL_UnlockAudioDevice(device_);
    }

private:
    static constexpr int kRate = 22050;
    SdlAudioSink() : mixer_(kRate) {}
    static void Fill(void* self, Uint8* stream, int bytes) {
        static_cast<SdlAudioSink*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
    }

    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioSink> OpenSdlAudioDevice(std::string& why) { return SdlAudioSink::Open(why); }

}  // namespace bs
