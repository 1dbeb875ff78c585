/*
 * Plays named clips on the mixer channels, with music and effects muted separately. Open starts
 * the audio layers before it builds a player, and the destructor shuts them down. Both play
 * methods get their sound from Chunk, which keeps loaded clips in clips and names that failed in
 * broken, so a name is loaded or rendered at most once. Effects then take a channel from
 * FreeEffectChannel, while music stays on its own.
 */
#include "platform/sdl/SdlAudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/sdl/SoundFiles.h"
#include "platform/sdl/SoundSynthesizer.h"

namespace {

constexpr int kMusicChannel = 0;
// Mixer volume of the music under the effects, out of MIX_MAX_VOLUME.
constexpr int kMusicVolume = 80;

}  // namespace

std::set<std::string> SdlAudioPlayer::Catalogue(const std::filesystem::path& soundsFolder) {
    std::set<std::string> names(SoundSynthesizer::ClipNames().begin(), SoundSynthesizer::ClipNames().end());
    for (const auto& [name, path] : SoundFiles::Find(soundsFolder)) {
        names.insert(name);
    }
    return names;
}

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::Open(const std::filesystem::path& soundsFolder, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    // No format changes allowed: the device converts, so built-in clips play at their own pitch.
    if (Mix_OpenAudioDevice(SoundSynthesizer::kSampleRate, AUDIO_S16SYS, SoundSynthesizer::kChannels, 1024, nullptr, 0) != 0) {
        *error = Mix_GetError();
        // No player exists yet whose destructor would undo the earlier steps, so they are undone
        // here.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);
    Mix_Volume(kMusicChannel, kMusicVolume);
    return std::unique_ptr<SdlAudioPlayer>(new SdlAudioPlayer(SoundFiles::Find(soundsFolder)));
}

SdlAudioPlayer::SdlAudioPlayer(std::map<std::string, std::filesystem::path> files) : files(std::move(files)) {}

SdlAudioPlayer::~SdlAudioPlayer() {
    // Playback has to stop first: synthesised chunks play straight from the sample vectors, which
    // are destroyed with clips after this body.
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips) {
        Mix_FreeChunk(clip.chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioPlayer::HasClip(const std::string& clip) const {
    return !broken.contains(clip) && (files.contains(clip) || SoundSynthesizer::IsBuiltIn(clip));
}

Mix_Chunk* SdlAudioPlayer::Chunk(const std::string& name) {
    if (auto found = clips.find(name); found != clips.end()) {
        return found->second.chunk;
    }
    if (!HasClip(name)) {
        return nullptr;
    }
    Clip clip;
    if (auto file = files.find(name); file != files.end()) {
        clip.chunk = Mix_LoadWAV(file->second.string().c_str());
        if (clip.chunk == nullptr) {
            Log::Get().warn("Sound file {0} could not be read: {1}", file->second.string(), Mix_GetError());
        }
    }
    // Reached with no file or with one that failed to load, so an unreadable replacement falls
    // back to the built-in sound.
    if (clip.chunk == nullptr && SoundSynthesizer::IsBuiltIn(name)) {
        clip.samples = SoundSynthesizer::Render(name);
        // The mixer neither copies nor converts these samples, so they must already be in the
        // device's format. The length is in bytes, two per sample.
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                       static_cast<Uint32>(clip.samples.size() * sizeof(std::int16_t)));
    }
    if (clip.chunk == nullptr) {
        // Later requests stop at HasClip, so the file is not read again and the warning is not
        // repeated.
        broken.insert(name);
        return nullptr;
    }
    // The chunk points into samples, whose buffer keeps its place when the Clip is moved.
    return clips.emplace(name, std::move(clip)).first->second.chunk;
}

int SdlAudioPlayer::FreeEffectChannel() {
    for (int channel = 1; channel < kChannels; ++channel) {
        if (Mix_Playing(channel) == 0) {
            return channel;
        }
    }
    // All busy: the effect cuts the one whose turn is next.
    int channel = nextChannel;
    // Steps through 1 to 15 and wraps without touching the music channel: 14 gives 15, and 15
    // gives 15 % 15 + 1 = 1.
    nextChannel = nextChannel % (kChannels - 1) + 1;
    Mix_HaltChannel(channel);
    return channel;
}

void SdlAudioPlayer::PlayOneShot(const std::string& clip, float volume) {
    if (effectsMuted) {
        return;
    }
    Mix_Chunk* chunk = Chunk(clip);
    if (chunk == nullptr) {
        return;
    }
    int channel = FreeEffectChannel();
    // A channel keeps the volume of its previous effect, so it is set before each play; 0.5
    // becomes 64 of 128.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, 0);
}

void SdlAudioPlayer::PlayMusic(const std::string& clip) {
    // The name alone is not enough, since music that has stopped must be able to start again.
    // Muted music still counts as playing.
    if (clip == currentMusic && Mix_Playing(kMusicChannel) != 0) {
        return;
    }
    Mix_Chunk* chunk = Chunk(clip);
    // An unknown clip leaves the current music running.
    if (chunk == nullptr) {
        return;
    }
    currentMusic = clip;
    Mix_PlayChannel(kMusicChannel, chunk, -1);
}

void SdlAudioPlayer::SetMuted(Channel channel, bool muted) {
    if (channel == Channel::Music) {
        musicMuted = muted;
        // The volume belongs to the channel, so music started while muted is silent too.
        Mix_Volume(kMusicChannel, muted ? 0 : kMusicVolume);
        return;
    }
    effectsMuted = muted;
    if (muted) {
        // Effects are cut off rather than silenced, so unmuting does not bring them back.
        for (int effect = 1; effect < kChannels; ++effect) {
            Mix_HaltChannel(effect);
        }
    }
}

bool SdlAudioPlayer::IsMuted(Channel channel) const {
    return channel == Channel::Music ? musicMuted : effectsMuted;
}
