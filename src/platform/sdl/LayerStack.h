#pragma once

#include <vector>

#include <SDL.h>

// Offscreen pictures for parts of a frame that are faded as one: what is drawn between Push and
// Pop goes to a clear layer the size of the output, and Pop lays that layer over the picture
// below it with an alpha. Layers nest, one per depth, and are kept for the next frame.
class LayerStack {
public:
    explicit LayerStack(SDL_Renderer* renderer) : renderer(renderer) {}
    ~LayerStack();
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // Sends what is drawn next to a clear layer within area (output pixels); false when no layer
    // can be made, and then drawing goes on below as before (the part is drawn unfaded).
    bool Push(const SDL_Rect& area);
    // Lays the top layer over the picture below it within its area, faded by alpha, and sends
    // drawing back there. The renderer's clip rectangle is left unset.
    void Pop(float alpha);
    // Ends the top layer without laying it down: what was drawn on it within its area becomes a
    // picture of that size, faded by alpha, which blending lays over a frame as Pop would have;
    // nullptr when the layer cannot be read (nothing is then drawn). The caller owns the picture.
    SDL_Texture* PopAsPicture(float alpha);
    int depth() const { return static_cast<int>(open.size()); }

private:
    struct Layer {
        SDL_Texture* picture = nullptr;
        // The picture's colours without its alpha, for renderers that cannot blend a layer whose
        // colours are already multiplied by its alpha in one step.
        SDL_Texture* colours = nullptr;
        int width = 0;
        int height = 0;
        bool oneStep = false;
    };
    struct Opened {
        SDL_Texture* below = nullptr;
        SDL_Rect area{};
        bool layered = false;
    };

    // The layer for that depth at the output's size, made when missing or of another size.
    Layer* LayerAt(std::size_t depth);
    static void Free(Layer& layer);

    SDL_Renderer* renderer;
    std::vector<Layer> layers;
    std::vector<Opened> open;
    bool warned = false;
};
