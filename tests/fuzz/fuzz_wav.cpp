// libFuzzer target for the sounds: the check, then raylib 3.5's WAV reader and
// its conversion to the device's format behind it, as the game loads a sound.
// Whatever passes the check must decode to the length and format the check
// found, and convert without a sanitizer report.
#include <cstdint>

#include "platform/asset_check.h"
#include "quiet_raylib.h"
#include "raylib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WavShape shape;
    if (check_wav(data, size, &shape) != nullptr) return 0;
    Wave wave = LoadWaveFromMemory("wav", data, static_cast<int>(size));
    if (wave.data == nullptr || wave.channels != static_cast<unsigned int>(shape.channels) ||
        wave.sampleRate != static_cast<unsigned int>(shape.sample_rate) ||
        wave.sampleCount != static_cast<unsigned int>(shape.frames * shape.channels))
        __builtin_trap();
    Sound sound = LoadSoundFromWave(wave);
    if (sound.stream.buffer == nullptr) __builtin_trap();
    UnloadSound(sound);
    UnloadWave(wave);
    return 0;
}
