/*
 * Builds the geometry of a machine in its local frame and draws the machine chain with
 * fixed-function OpenGL. rebuildModel() bakes shape and scale into the body, outline and gauge
 * arrays, and drawChain() later hands those arrays to GL under a matrix made from position and
 * heading. The chain is walked by recursion along next, once per pass, with flags choosing the
 * radar or ground variant. drawWeapons() is a separate walk for range lines and weapon holders.
 * The vertex array client state must already be enabled by the caller, as the code here sets only
 * the pointers.
 */
#include <GL/gl.h>

#include "core/camera.h"
#include "core/display.h"
#include "core/game.h"
#include "machines/machine.h"
#include "machines/player.h"
#include "projectiles/bullet.h"
#include "projectiles/particle.h"
#include "text/dot_text.h"

namespace {

constexpr float kTwoPi = 6.283184f;
constexpr float kHalfPi = 1.570796f;

// Body vertices before scaling, local frame (+x forward, +y left).
constexpr float kBody0[10][2] = {{40, 0},  {20, 20},  {-15, 18}, {-35, 5},   {-55, 8},
                                 {-65, 0}, {-55, -8}, {-35, -5}, {-15, -18}, {20, -20}};
constexpr float kBody1[10][2] = {{40, 0},  {35, 12},  {-15, 10}, {-35, 8},   {-55, 5},
                                 {-65, 0}, {-55, -5}, {-35, -8}, {-15, -10}, {35, -12}};
constexpr float kBody2[10][2] = {{80, 0},  {80, 15},   {25, 15},  {20, 25},  {-20, 25},
                                 {-25, 0}, {-20, -25}, {20, -25}, {25, -15}, {80, -15}};

// Swept-wing outline of shape 1; points 16..32 repeat the nose.
constexpr float kWing[16][2] = {{20, 0},   {15, 55},  {7, 60},  {-5, 38},   {-7, 5},    {-40, 5},
                                {-50, 30}, {-60, 18}, {-63, 0}, {-60, -18}, {-50, -30}, {-40, -5},
                                {-7, -5},  {-5, -38}, {7, -60}, {15, -55}};

float clampF(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

bool isGroundObject(const Machine* m) {
    return (m->flags & 32) != 0;
}

} // namespace

void Machine::rebuildModel() {
    // Releasing first lets this run again on a machine that already has a model, as spawn() does.
    // Any later change of shape or scale needs another call to show.
    releaseModel();
    allocateModel(10, 11);
    for (int i = 0; i < 10; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        switch (shape) {
        case 0:
            x = kBody0[i][0];
            y = kBody0[i][1];
            break;
        case 1:
            x = kBody1[i][0] * 1.2f;
            y = kBody1[i][1] * 1.2f;
            break;
        case 2:
        case 3:
            x = kBody2[i][0];
            y = kBody2[i][1];
            break;
        default: {
            // Ten points on a circle of radius 30, so this shape fits the same vertex and index
            // layout as the tables.
            float a = static_cast<float>(i) * 2.0f * kPi / 10.0f;
            x = 30.0f * cosF(a);
            y = 30.0f * sinF(a);
            break;
        }
        }
        vertices[i * 3 + 0] = x * scale;
        vertices[i * 3 + 1] = y * scale;
        vertices[i * 3 + 2] = 0.0f * scale;
    }
    for (int k = 0; k < 11; ++k) {
        // The 11th index wraps to 0, which closes both the fan and the line strip.
        indices[k] = static_cast<uint16_t>(k % 10);
    }
    for (int j = 0; j < 33; ++j) {
        // 33 points cover 32 steps, so the last repeats the first and closes the ring.
        float t = static_cast<float>(j) * 2.0f * kPi / 32.0f;
        float x = 0.0f;
        float y = 0.0f;
        switch (shape) {
        case 0:
            x = 40.0f * cosF(t);
            y = 40.0f * sinF(t);
            break;
        case 1:
            x = (j < 16 ? kWing[j][0] : 20.0f) * 1.2f;
            y = (j < 16 ? kWing[j][1] : 0.0f) * 1.2f;
            break;
        case 2:
            x = 50.0f * cosF(t);
            y = 50.0f * sinF(t);
            break;
        case 3:
            // Flattens a circle of radius 50 on four sides: (50, 0) becomes (46, 0) and (0, 50)
            // becomes (0, 42).
            x = clampF(50.0f * cosF(t), -46.0f, 46.0f);
            y = clampF(50.0f * sinF(t), -42.0f, 42.0f);
            break;
        default: {
            // Quarter turns starting at 45 degrees give a square with corners about 70.7 out on
            // each axis. From j = 4 on the corners repeat.
            float u = static_cast<float>(j) * 2.0f * kPi / 4.0f + 0.785398f;
            x = 100.0f * cosF(u);
            y = 100.0f * sinF(u);
            break;
        }
        }
        outline[j][0] = x * scale;
        outline[j][1] = y * scale;
        outline[j][2] = 0.0f * scale;
    }
    buildGauge();
}

// The arrays hold a snapshot of hp, so this must run again after hp or maxHp changes for the gauge
// to follow.
void Machine::buildGauge() {
    // No hit points to measure against: show an empty gauge instead of 0/0.
    float c = maxHp > 0 ? static_cast<float>(hp) / static_cast<float>(maxHp) : 0.0f;
    gaugeVertices[0][0] = 0.0f;
    gaugeVertices[0][1] = 0.0f;
    gaugeVertices[0][2] = 0.0f;
    for (int i = 1; i <= 33; ++i) {
        // The arc ends at the top whatever c is, and its start moves clockwise from the top as hp
        // drops. At c = 1 it is a full circle, at 0.5 it runs from the bottom up the left side,
        // and at 0 the rim points coincide and nothing is filled.
        float a = -(static_cast<float>(i - 1) * c * kTwoPi / 32.0f + (1.0f - c) * kTwoPi - kHalfPi);
        gaugeVertices[i][0] = cosF(a) * scale;
        gaugeVertices[i][1] = sinF(a) * scale;
        gaugeVertices[i][2] = 0.0f;
    }
    for (int i = 0; i < 34; ++i) {
        // Blends from 1.0, 0.5, 0.1 when empty to 0.6, 0.8, 1.0 when full. The centre's alpha is
        // zeroed afterwards, so the disc fades inward.
        gaugeColours[i][0] = 1.0f - 0.4f * c;
        gaugeColours[i][1] = 0.5f + 0.3f * c;
        gaugeColours[i][2] = 0.1f + 0.9f * c;
        gaugeColours[i][3] = 0.6f;
    }
    gaugeColours[0][3] = 0.0f;
}

void Machine::draw() {
    drawChain(false, false);
}

void Machine::drawChain(bool radar, bool groundPass) {
    // The ground pass ends at the first live machine that is not a ground object, which works
    // because spawn() inserts ground units in front. Kind 0 is let through so that an inert node
    // does not hide those behind it. The pass must therefore start at a ground object or an inert
    // node.
    if (groundPass && !isGroundObject(this) && kind != 0) {
        return;
    }
    // Comes before the kind and ground tests below, so a machine that is skipped does not cut off
    // the rest of the chain. Later machines are drawn first.
    if (next != nullptr) {
        next->drawChain(radar, groundPass);
    }
    if (kind == 0) {
        return;
    }
    if (!groundPass && isGroundObject(this)) {
        return;
    }
    const Camera* camera = theGame->camera;

    if (!radar && (hitFrames != 0 || repairFrames != 0) && kind != 1) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, gaugeColours);
        glVertexPointer(3, GL_FLOAT, 0, gaugeVertices);
        glPushMatrix();
        glTranslatef(position[0], position[1], position[2]);
        glRotatef(camera->heading, 0.0f, 0.0f, 1.0f);
        // The gauge points already carry the machine's scale, so the disc has a radius of 120
        // world units at scale 1 and 168 at 1.4.
        glScalef(120.0f, 120.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 34);
        glPopMatrix();
        // Left enabled, the colour array would override the glColor4fv calls that follow.
        glDisableClientState(GL_COLOR_ARRAY);
    }

    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(heading, 0.0f, 0.0f, 1.0f);
    if (radar) {
        glScalef(5.0f, 5.0f, 1.0f);
    } else if (planarDistance(camera->position, position[0], position[1]) > 960.0f / camera->zoom &&
               kind != 2 && kind != 3) {
        // The pop keeps the matrix stack balanced on this early exit. Kinds 2 and 3 are exempt
        // from the distance test because their labels, drawn further down, can sit near the camera
        // while the target is far off.
        glPopMatrix();
        return;
    }

    // A wreck loses its hull here but still goes on to the label and particle code.
    if (wrecked == 0 && !(shape == 4 && radar)) {
        float fill[4] = {fillColour[0], fillColour[1], fillColour[2], fillColour[3]};
        // Shield blinking in blocks of six frames: shieldFrames 6 to 11 is bright, 0 to 5 plain.
        // It takes precedence over the hit flash, and both tint a local copy, so fillColour is
        // kept.
        if ((shieldFrames / 6) % 2 == 1) {
            for (int i = 0; i < 3; ++i) {
                fill[i] = minF(fill[i] + 0.3f, 1.0f);
            }
        } else if (hitFrames % 60 < 59 && hitFrames > 51) {
            // Lit at hitFrames 52 to 58, dark for one frame at 59, lit again from 60 to 118. A
            // channel rises by at most 0.3: 0.6 becomes 0.84 and 0.2 becomes 0.5.
            for (int i = 0; i < 3; ++i) {
                fill[i] += minF(1.0f - fill[i], 0.5f) * 0.6f;
            }
        }
        display().lineWidth(radar ? 1.0f : 2.0f);
        if (shape == 0) {
            glVertexPointer(3, GL_FLOAT, 0, vertices);
            glColor4fv(fill);
            glDrawElements(GL_TRIANGLE_FAN, indexCount, GL_UNSIGNED_SHORT, indices);
            glColor4fv(lineColour);
            glDrawElements(GL_LINE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices);
            glVertexPointer(3, GL_FLOAT, 0, outline);
            glDrawArrays(GL_LINE_STRIP, 0, 33);
        } else {
            glVertexPointer(3, GL_FLOAT, 0, outline);
            glColor4fv(fill);
            if (shape == 1) {
                // One fan cannot fill this concave outline, so it is split into left wing, tail
                // and right wing. The last fan ends on point 16, the repeated nose, and the body
                // drawn afterwards covers the middle.
                glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
                glDrawArrays(GL_TRIANGLE_FAN, 6, 6);
                glDrawArrays(GL_TRIANGLE_FAN, 12, 5);
                glColor4fv(lineColour);
                glDrawArrays(GL_LINE_STRIP, 0, 17);
            } else {
                int ring = shape == 4 ? 5 : 33; // the square closes after 5 corners
                glDrawArrays(GL_TRIANGLE_FAN, 0, ring);
                glColor4fv(lineColour);
                glDrawArrays(GL_LINE_STRIP, 0, ring);
            }
            glColor4fv(fill);
            glVertexPointer(3, GL_FLOAT, 0, vertices);
            glDrawElements(GL_TRIANGLE_FAN, indexCount, GL_UNSIGNED_SHORT, indices);
            glColor4fv(lineColour);
            glDrawElements(GL_LINE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices);
        }
    }
    glPopMatrix();

    if (kind == 2 || kind == 3) {
        DotText* label = kind == 2 ? theGame->normalText : theGame->easyText;
        if (label != nullptr) {
            float colour[4] = {0.9f, 0.9f, 0.9f, 0.0f};
            if (theGame->allyLost) {
                colour[0] = 0.2f;
                colour[1] = 0.4f;
                colour[2] = 0.9f;
            }
            int d = theGame->difficulty;
            if (wrecked == 0 && d == 0) {
                colour[3] = 1.0f;
                label->drawInWorld(position[0], position[1] - 80.0f, 30.0f, 1.0f, colour);
            } else if ((kind == 3 && d == 2) || (kind == 2 && d == 1)) {
                // The chosen target's label outlives the choice and fades over the last 30 frames
                // of hitFrames: 15 left gives alpha 0.5.
                colour[3] = static_cast<float>(hitFrames < 30 ? hitFrames : 30) / 30.0f;
                // Slides the label from the target to a point 240 units from the camera along the
                // player's direction. At hitFrames 120 s is 1, at the target; at 105 it is 0.25;
                // from 90 down it is 0 and the label stays at that point.
                float u = static_cast<float>(hitFrames - 90 > 0 ? hitFrames - 90 : 0) / 30.0f;
                float s = u * u;
                const Player* p = theGame->player;
                float ax = camera->position[0] + 240.0f * p->direction[0];
                float ay = camera->position[1] + 240.0f * p->direction[1];
                label->drawInWorld((1.0f - s) * ax + s * position[0],
                                   (1.0f - s) * ay + s * position[1], 30.0f, 1.0f, colour);
            }
        }
    }

    if (!radar) {
        particles->draw();
    }
}

void Machine::drawWeapons() {
    if (next != nullptr) {
        next->drawWeapons();
    }
    if (kind == 0) {
        return;
    }
    // Range lines are shown for the player and for machines outside team 0, so the player's allies
    // get none.
    if ((controls & KEY_Z) && activeWeapon != nullptr && (team != 0 || kind == 1)) {
        glPushMatrix();
        glTranslatef(position[0], position[1], position[2]);
        glRotatef(heading, 0.0f, 0.0f, 1.0f);
        activeWeapon->drawRangeLine();
        glPopMatrix();
    }
    // Called after the pop, so the holders draw under the caller's matrix and not in the machine's
    // local frame. wrecked is not tested, so a wreck's weapons are still drawn until its kind
    // becomes 0.
    if (mainWeapon != nullptr) {
        mainWeapon->draw();
    }
    if (subWeapon != nullptr) {
        subWeapon->draw();
    }
}
