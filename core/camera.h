// The top-down view that turns with the player.
#pragma once

#include "core/character.h"

class Camera : public Character {
  public:
    float zoom; // the view reaches 640/zoom world units left and right, 480/zoom up and down
    float followDistance; // world units ahead of the player
    bool zoomKeyHeld;
    // The view shake of the frames drawn after the last update, in world
    // units: taken once per update (the shell's Game::update), so a frame
    // drawn twice, skipped or drawn while paused draws no number from the
    // shared generator.
    float shake[2];

    Camera();
    // The view followDistance ahead of the player, turned with it. The
    // player comes in as a Character so that the view knows no machine.
    void followPlayer(const Character& player);
    // One toggle per press of the zoom key; called by handleInput.
    void handleZoomKey(bool held);
    // The view shake after the player is hit, from its hitFrames and
    // lastHitPower: two draws from the shared generator only while
    // hitFrames > 30, else (0, 0).
    void computeShake(int hitFrames, int hitPower, float shake[2]);
};
