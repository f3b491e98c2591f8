/*
 * Keeps the view's place, turn, zoom and shake; the zoom key also changes the distance that
 * followPlayer uses at its next call.
 */
#include "core/camera.h"

Camera::Camera() : zoom(0.6f), followDistance(550.0f), zoomKeyHeld(false), shake{0.0f, 0.0f} {}

void Camera::followPlayer(const Character& player) {
    for (int i = 0; i < 3; ++i) {
        position[i] = player.position[i] + followDistance * player.direction[i];
    }
    // The quarter turn applies to the view's own direction; the position above uses the player's
    // unturned one.
    heading = player.heading - 90.0f;
    float a = heading * degToRad;
    direction[0] = cosF(a);
    direction[1] = sinF(a);
    direction[2] = 0.0f;
}

void Camera::handleZoomKey(bool held) {
    if (!held) {
        zoomKeyHeld = false;
        return;
    }
    if (zoomKeyHeld) {
        return;
    }
    zoomKeyHeld = true;
    if (zoom > 0.5f) {
        zoom = 0.4f;
        followDistance = 750.0f;
    } else {
        zoom = 0.6f;
        followDistance = 550.0f;
    }
}

void Camera::computeShake(int hitFrames, int hitPower, float shake[2]) {
    if (hitFrames > 30) {
        float t = static_cast<float>(hitFrames) / 30.0f;
        float m = static_cast<float>(hitPower);
        // The first draw goes to shake[1], so swapping the two alters replays. With 31 frames and
        // power 30, each offset stays within 15.5 units.
        int r1 = rand16();
        int r2 = rand16();
        shake[0] = (static_cast<float>(r2) / 65536.0f - 0.5f) * m * t;
        shake[1] = (static_cast<float>(r1) / 65536.0f - 0.5f) * m * t;
    } else {
        shake[0] = 0.0f;
        shake[1] = 0.0f;
    }
}
