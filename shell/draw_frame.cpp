/*
 * Draws a whole frame from back to front: the world seen through the camera, then the gauges and
 * texts in window coordinates, then the radar in its corner. Game::drawFrame sets up the matrices,
 * the blending and the vertex array, and the helpers draw with whatever is current, so they depend
 * on being called at their place in it. drawRadar changes the viewport and the projection and
 * therefore follows the gauges. The arrow and the radar read the same camera as the scene, so they
 * agree with what it shows.
 */
#include "shell/draw_frame.h"

#include <GL/gl.h>

#include <cmath>

#include "core/camera.h"
#include "core/display.h"
#include "core/game.h"
#include "machines/enemy.h"
#include "machines/player.h"
#include "platform/window/window_system.h"
#include "projectiles/item.h"
#include "shell/options_screen.h"
#include "shell/pause.h"
#include "shell/replay_player.h"
#include "shell/title_screen.h"
#include "text/dot_text.h"
#include "world/field.h"

// The corners go round the square in order, as both the triangle fans and the gauge's line loop
// need; quadTexCoords lists its values for the same corners in the same order.
const float quadVertices[12] = {1, 1, 0, -1, 1, 0, -1, -1, 0, 1, -1, 0};
const float quadTexCoords[8] = {1, 1, 0, 1, 0, 0, 1, 0};

namespace {

// Overlay y is stretched by 640/480 so that shapes keep their proportions.
constexpr float kYStretch = 1.3333334f;

// Decimal digits of a non-negative number, 1 for 0.
int digitCount(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

float maxF(float a, float b) {
    return a > b ? a : b;
}

// Points at the nearest target when no opposing machine is on the screen.
void drawTargetArrow(const Game& game) {
    Player* player = game.player;
    const Camera* camera = game.camera;
    const float* dir = camera->direction;
    // The scene's projection scales x by zoom / 640 and y by zoom / 480, so these are the world
    // distances from the centre to the edges: 320 and 240 at zoom 2.
    const float halfWidth = 640.0f / camera->zoom;
    const float halfHeight = 480.0f / camera->zoom;
    for (const Machine* m = player; m != nullptr; m = m->next) {
        if (m->kind == 0 || m->team == player->team) continue;
        const float dx = m->position[0] - camera->position[0];
        const float dy = m->position[1] - camera->position[1];
        // Turns the offset into screen axes, sx to the right and sy up. With a direction of (0,
        // 1), an offset of (0, 100) gives sx = 100 and sy = 0.
        const float sx = dx * dir[0] + dy * dir[1];
        const float sy = dy * dir[0] - dx * dir[1];
        // One opposing machine whose centre is in view is enough to drop the arrow.
        if (absF(sx) < halfWidth && absF(sy) < halfHeight) return;
    }
    if (game.stagePhase <= 1) return;
    const Machine* target = player->findTarget();
    if (target == nullptr) return;

    float n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = target->position[i] - camera->position[i];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A target exactly at the camera has no direction to point in.
    if (!(length > 0.0f)) return;
    for (float& v : n)
        v /= length;
    // The height difference counts in the length but not in a and b, so the two may together be
    // shorter than 1.
    const float a = n[0] * dir[0] + n[1] * dir[1]; // to the right on the screen
    const float b = n[1] * dir[0] - n[0] * dir[1]; // up on the screen

    // The tip and the tip turned by -120 and +120 degrees.
    const float triangle[9] = {a,
                               b,
                               0.0f,
                               0.86f * b - 0.5f * a,
                               (-0.86f * a - 0.5f * b) * kYStretch,
                               0.0f,
                               -0.5f * a - 0.86f * b,
                               (0.86f * a - 0.5f * b) * kYStretch,
                               0.0f};
    // Moves the arrow out to a frame near the window's edge. A target straight to the right has a
    // = 1 and b = 0, so m1 = 1, m2 = 0.7 and k = 0.9; straight up gives k = 0.7, which the stretch
    // turns into y = 0.93. The lower bounds make a side's factor 1 while its component is small.
    const float m1 = maxF(absF(a), 0.9f);
    const float m2 = maxF(absF(b), 0.7f);
    const float k = 1.0f / ((m1 / 0.9f) * m2 / 0.7f);

    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glPushMatrix();
    glTranslatef(k * a, k * b * kYStretch, 0.0f);
    glScalef(0.05f, 0.05f, 1.0f);
    // OpenGL keeps only the pointer here and reads the local array in glDrawArrays, so the draw
    // must come before the function returns.
    glVertexPointer(3, GL_FLOAT, 0, triangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glPopMatrix();

    const float labelColour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    // The label sits at nine tenths of the arrow's distance, on the side towards the centre.
    game.enemyText->draw2D(0.9f * k * a, 0.9f * kYStretch * k * b, 0.02f, 1.0f, labelColour);
}

// A vertical bar at the left edge: x -0.98..-0.94, y -0.9..0.9.
void drawFuelGauge(const Player& player) {
    // Both are converted before dividing; whole numbers would give 0 for anything short of a full
    // tank. maxFuel must not be 0.
    const float f = static_cast<float>(player.fuel) / static_cast<float>(player.maxFuel);
    display().lineWidth(1.0f);
    glVertexPointer(3, GL_FLOAT, 0, quadVertices);
    glPushMatrix();
    glTranslatef(-0.96f, 0.0f, 0.0f);
    glScalef(0.02f, 0.9f, 1.0f);

    glPushMatrix();
    // Scaling alone would shrink the bar about its middle. With f = 0.25 it would span -0.25 to
    // 0.25; the shift by -0.75 puts it at -1 to -0.5, standing on the bottom.
    glTranslatef(0.0f, -(1.0f - f), 0.0f);
    glScalef(1.0f, f, 1.0f);
    // Bluish while the fuel is still climbing to its target.
    if (player.fuel >= player.fuelTarget)
        glColor4f(0.95f, 0.95f, 0.95f, 0.8f);
    else
        glColor4f(0.75f, 0.85f, 0.95f, 0.8f);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glPopMatrix();

    glColor4f(1.0f, 1.0f, 1.0f, 0.9f);
    // Back in the outer matrix, so the outline shows the full tank whatever the level.
    glDrawArrays(GL_LINE_LOOP, 0, 4);
    glPopMatrix();
}

} // namespace

void drawRadar() {
    Game& game = *theGame;
    const Camera& camera = *game.camera;
    const float x = camera.position[0];
    const float y = camera.position[1];

    // From here -1..1 covers this small square near the right edge. The backdrop fills it only if
    // both matrices are the identity, as drawFrame loads them for the overlay.
    display().viewport(505, 15, 120, 120);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glVertexPointer(3, GL_FLOAT, 0, quadVertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

    // +-1800/zoom world units around the camera.
    const float s = camera.zoom * 2.0f / 30.0f * 0.008333334f;
    glMatrixMode(GL_PROJECTION);
    glScalef(s, s, 1.0f);

    glMatrixMode(GL_MODELVIEW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // OpenGL applies the last call first: the world is moved to the camera's position, then turned
    // about it, so the radar turns with the view.
    glRotatef(-camera.heading, 0.0f, 0.0f, 1.0f);
    glTranslatef(-x, -y, -camera.position[2]);

    // The letter the player heads towards is the brightest.
    const float px = game.player->direction[0];
    const float py = game.player->direction[1];
    // Heading straight north gives 0.6, squared 0.36; straight east gives 0.4, squared 0.16. North
    // has the larger weight, and squaring widens the gap between the letters.
    const float north = (py + 1.0f) * 0.5f * 0.6f;
    const float east = (px + 1.0f) * 0.5f * 0.4f;
    const float south = (1.0f - py) * 0.5f * 0.4f;
    const float west = (1.0f - px) * 0.5f * 0.4f;
    const float letters[4][3] = {{x, y + 2800.0f, north * north},
                                 {x + 2800.0f, y, east * east},
                                 {x, y - 2800.0f, south * south},
                                 {x - 2800.0f, y, west * west}};
    for (int i = 0; i < 4; ++i) {
        const float colour[4] = {0.4f, 0.4f, 0.4f, letters[i][2]};
        game.compassTexts[i]->drawInWorld(letters[i][0], letters[i][1], 150.0f, 0.2f, colour);
    }

    game.enemies->drawChain(true, true);
    game.player->drawChain(true, false);
    game.items->draw();
}

void Game::drawFrame() {
    display().beginFrame();
    // During SetUp neither the camera nor the player is touched, but the frame is still begun,
    // ended and shown.
    if (state != SetUp) {
        // Scene, in world units seen through the camera.
        const float zoom = camera->zoom;
        const float x = camera->position[0];
        const float y = camera->position[1];
        const float z = camera->position[2];

        display().viewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The factors are 1/640 and 1/480, so at zoom 1 the window shows 1280 x 960 world units.
        glScalef(zoom * 0.0015625f, zoom * 0.0020833334f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // Stays on for the rest of the function; the arrow, the gauges and the radar backdrop draw
        // from vertex arrays without enabling it themselves.
        glEnableClientState(GL_VERTEX_ARRAY);
        glRotatef(-camera->heading, 0.0f, 0.0f, 1.0f);
        // The shake is added only to this translation, so the scene trembles while the arrow and
        // the radar, which use the plain position, do not.
        glTranslatef(camera->shake[0] - x, camera->shake[1] - y, -z);

        field->draw();
        if (state != Title) enemies->drawChain(false, true);

        // Clouds: one texture tile over a square that always covers the view,
        // shifted with the camera and drifting by 1/3840 tile per frame.
        float cloudCoords[8];
        // Moving the camera 640 units shifts the clouds by an eighth of a tile. The coordinates
        // may grow past 1 because the texture repeats.
        const float u = x / 640.0f * 0.125f;
        const float v = (static_cast<float>(playFrames) + y) / 480.0f * 0.125f;
        for (int i = 0; i < 4; ++i) {
            cloudCoords[i * 2 + 0] = quadTexCoords[i * 2 + 0] + u;
            cloudCoords[i * 2 + 1] = quadTexCoords[i * 2 + 1] + v;
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        glVertexPointer(3, GL_FLOAT, 0, quadVertices);
        glTexCoordPointer(2, GL_FLOAT, 0, cloudCoords);
        glPushMatrix();
        glTranslatef(x, y, 0.0f);
        // The view's corners are 800 / zoom from its centre, so a square reaching 960 / zoom to
        // each side covers them at any heading, with 160 / zoom to spare for the shake.
        glScalef(960.0f / zoom, 960.0f / zoom, 1.0f);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        // Switched off before the block ends, so that no later draw reads the local cloudCoords.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);

        if (state != Title) {
            // Drawn after the clouds and so on top of them, while the enemies above were drawn
            // before and lie beneath.
            player->drawWeapons();
            player->drawChain(false, false);
            items->draw();
        }

        // Overlay, in -1..1 window coordinates.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();

        // Tinted by the player's remaining hit points.
        const float tint[4] = {player->gaugeColours[0][0], player->gaugeColours[0][1],
                               player->gaugeColours[0][2], 1.0f};
        // The start moves left by 0.03 per digit to keep the right end in place: a score of 100
        // starts at 0.95 - 0.09 = 0.86.
        drawNumber(score, 0.95f - static_cast<float>(digitCount(score)) * 0.03f, 0.92f, 0.03f, 0.2f,
                   1.0f, tint);

        if (stagePhase == 1) {
            helpShotText->draw2D(0.6f, -0.1f, 0.02f, 1.0f, tint);
            helpHoverText->draw2D(0.6f, -0.2f, 0.02f, 1.0f, tint);
            helpZoomText->draw2D(0.6f, -0.3f, 0.02f, 1.0f, tint);
        }

        if (state != Title) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, player->gaugeColours);
            glVertexPointer(3, GL_FLOAT, 0, player->gaugeVertices);
            glPushMatrix();
            glTranslatef(-0.7f, -0.65f, 0.0f);
            // The height is 0.2 times 4/3, which keeps the gauge's proportions in a 640 x 480
            // window.
            glScalef(0.2f, 0.26666668f, 1.0f);
            glDrawArrays(GL_TRIANGLE_FAN, 0, 34);
            glPopMatrix();
            // Left on, the colour array would override the glColor4f calls of the arrow and the
            // fuel gauge.
            glDisableClientState(GL_COLOR_ARRAY);
            // Multiplied before dividing: 50 of 200 gives 5000 / 200 = 25, where 50 / 200 first
            // would give 0.
            drawNumber(player->hp * 100 / player->maxHp, -0.7f, -0.65f, 0.03f, 0.15f, 1.0f, tint);

            drawTargetArrow(*this);
            drawFuelGauge(*player);
        }

        if (state == Playing && player->missileAlert) {
            const float colour[4] = {1.0f, 0.55f, 0.45f, 1.0f};
            missileAlertText->draw2D(0.0f, 0.5f, 0.03f, 1.0f, colour);
        }
        if (state == Playing && player->fuel == 0) {
            const float colour[4] = {1.0f, 0.85f, 0.45f, 1.0f};
            outOfFuelText->draw2D(0.0f, 0.7f, 0.05f, 1.0f, colour);
        }

        if (state == Playing) {
            if (stateFrames < 120) {
                // Fades in over 30 frames, stays for 60, fades out over 30.
                const int v = 60 - (stateFrames > 60 ? stateFrames - 60 : 60 - stateFrames);
                const float a = minF(static_cast<float>(v), 30.0f) / 30.0f;
                const float colour[4] = {1.0f, 0.85f, 0.45f, a};
                gameStartText->draw2D(0.0f, 0.0f, 0.08f, a, colour);
            }
        } else if (state == GameOver || state == GameClear) {
            // The dots grow over the first second.
            const float f = minF(static_cast<float>(stateFrames), 60.0f) / 60.0f;
            const float banner[4] = {1.0f, 0.85f, 0.45f, 1.0f};
            (state == GameOver ? gameOverText : gameClearText)
                ->draw2D(0.0f, 0.0f, 0.08f, f, banner);
            const float colour[4] = {1.0f, 0.95f, 0.85f, 1.0f};
            scoreText->draw2D(-0.45f, -0.3f, 0.06f, 1.0f, colour);
            drawNumber(score, 0.8f - static_cast<float>(digitCount(score)) * 0.06f, -0.3f, 0.06f,
                       0.2f, 1.0f, colour);
        } else if (state == Title) {
            drawTitleScreen();
        }

        drawPauseBanner();
        drawReplayMark();
        // Left out on the title, like the enemies and items it would show.
        if (state != Title) drawRadar();
        drawOptionsScreen();
    }
    display().endFrame();
    windowSystem().swapBuffers();
}
