#pragma once
#include "app/CommandLine.h"

namespace bs {

/// `--video FILE.webm|.mp4`: plays the run offscreen at its fixed frame time (or, with --replay,
/// at the recorded ones), exactly as the same flags play it headless, and films it at --fps
/// frames a second of game time (default 30): each video frame is the first game frame at or
/// past its moment, the frame `--screenshot --at` that moment would take. Debian's ffmpeg
/// encodes (VP9 for .webm, H.264 for .mp4) from raw frames on a pipe, with nothing in the file
/// that varies between runs, so the same command makes the same video. Without --seconds or
/// --frames it films until the round is decided and 3 s of its end screen (at most 900 s).
/// 0; 1 with one line when there is no GL, no ffmpeg, the scene cannot load or a write fails.
int RunVideo(const CommandLine& cl);

}  // namespace bs
