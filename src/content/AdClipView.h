#pragma once

class AdNetwork;
class Node;

// Offers the ad network the playing scene's root as the stage of its clip, with the template of the
// house clip: a full-screen panel in which a seedling grows into a tree while the countdown runs.
// A null network, or one that shows its videos on a screen of its own, builds nothing.
void BuildAdClip(Node& root, AdNetwork* network);
