#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include <SDL.h>

// A texture kept by a cache with its pixel size.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUse = 0;
    // Every pixel fully opaque: drawn without blending, which the software renderer does much faster.
    bool opaque = false;
    // Unique to this picture for the life of the program, unlike the texture's address, which a
    // later texture may take over.
    std::uint64_t serial = 0;
};

// The next picture's serial: one count for every cache, whatever its key, so that no two
// pictures alive at once, nor one and a later one at its address, share a serial.
inline std::uint64_t NextTextureSerial() {
    static std::uint64_t serials = 0;
    return ++serials;
}

// Textures made on demand and kept while they are used. Past its byte budget the cache frees the
// least recently used ones, but never one used in the current frame (it may still be drawn).
template <class Key>
class TextureCache {
public:
    explicit TextureCache(std::size_t budgetBytes) : budget(budgetBytes) {}
    ~TextureCache() { Clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Marks the frame that uses come from.
    void BeginFrame(std::uint64_t frame) { currentFrame = frame; }

    // The cached texture, or nullptr.
    const CachedTexture* Find(const Key& key) {
        auto found = entries.find(key);
        if (found == entries.end()) {
            return nullptr;
        }
        found->second.lastUse = currentFrame;
        return &found->second;
    }

    // Takes ownership of texture (which may be null to remember a failure) and evicts past the budget.
    const CachedTexture* Insert(const Key& key, SDL_Texture* texture, int width, int height, bool opaque = false) {
        Erase(key);
        CachedTexture& entry = entries[key];
        entry = {texture, width, height, currentFrame, opaque, NextTextureSerial()};
        used += Bytes(entry);
        Evict();
        return &entries.at(key);
    }

    // Any cached entry whose key satisfies the test, preferring the one the score ranks lowest.
    template <class Match, class Score>
    const CachedTexture* FindBest(Match match, Score score) {
        CachedTexture* best = nullptr;
        double bestScore = 0.0;
        for (auto& [key, entry] : entries) {
            if (entry.texture == nullptr || !match(key)) {
                continue;
            }
            double value = score(key);
            if (best == nullptr || value < bestScore) {
                best = &entry;
                bestScore = value;
            }
        }
        if (best != nullptr) {
            best->lastUse = currentFrame;
        }
        return best;
    }

    void Clear() {
        for (auto& [key, entry] : entries) {
            if (entry.texture != nullptr) {
                SDL_DestroyTexture(entry.texture);
            }
        }
        entries.clear();
        used = 0;
    }

    std::size_t bytes() const { return used; }
    std::size_t size() const { return entries.size(); }

private:
    static std::size_t Bytes(const CachedTexture& entry) {
        return static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4u;
    }

    void Erase(const Key& key) {
        auto found = entries.find(key);
        if (found == entries.end()) {
            return;
        }
        used -= Bytes(found->second);
        if (found->second.texture != nullptr) {
            SDL_DestroyTexture(found->second.texture);
        }
        entries.erase(found);
    }

    void Evict() {
        while (used > budget) {
            auto oldest = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->second.lastUse < currentFrame && (oldest == entries.end() || it->second.lastUse < oldest->second.lastUse)) {
                    oldest = it;
                }
            }
            if (oldest == entries.end()) {
                return;
            }
            Erase(oldest->first);
        }
    }

    std::map<Key, CachedTexture> entries;
    std::size_t budget;
    std::size_t used = 0;
    std::uint64_t currentFrame = 0;
};
