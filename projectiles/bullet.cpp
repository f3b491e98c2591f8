/*
 * Sets up guns by bullet type, fires their volleys and draws bullets and range lines.
 * setBulletType copies a table row into the prototype, then rebuilds the outline shared by the
 * pool and the range line. fire picks angles, burst and cooldown for the type, and launch fills a
 * free pool slot from the prototype, weakened by the gun's heat. Guns form a chain through next:
 * draw and the destructor follow it, while firing and the range line concern one gun.
 */
#include "projectiles/bullet.h"

#include <GL/gl.h>

#include <cmath>

#include "core/display.h"
#include "core/game.h"

namespace {

struct BulletKind {
    float speed; // world units per frame
    int life;    // frames
    int power;
    float turnRate; // degrees per frame
    bool rangeLine;
};

// Types 1..10; anything else is set up like type 3 (index 3) but never fires.
const BulletKind kBulletKinds[11] = {
    {50, 60, 10, 0, true}, // unknown type
    {25, 120, 15, 0, false},    {50, 60, 20, 0, true},      {50, 60, 10, 0, true},
    {30, 180, 15, 2.0f, false}, {30, 180, 10, 1.0f, false}, {50, 60, 15, 0, true},
    {35, 60, 10, 0, false},     {60, 60, 75, 0, true},      {25, 120, 10, 0, false},
    {60, 60, -2, 0, false},
};

const BulletKind& kindOf(int type) {
    return kBulletKinds[(type >= 1 && type <= 10) ? type : 0];
}

} // namespace

// Active 0 marks the slot as free for launch.
Bullet::Bullet()
    : life(0), lifeLeft(0), active(0), speed(0), power(20), target(nullptr), turnRate(0) {
    radius = 5.0f;
}

// The gun starts with the type 2 outline but an unconfigured prototype: speed and life are 0 and
// there is no range line until setBulletType runs. slotCount is declared before bullets, so the
// pool is sized by the clamped count.
BulletHolder::BulletHolder(int slots)
    : lineVertexCount(0), lineVertices(nullptr), lineColours(nullptr), lineIndexCount(0),
      lineIndices(nullptr), showRangeLine(false), slotCount(slots > 0 ? slots : 0),
      bullets(new Bullet[slotCount]), next(nullptr), owner(nullptr), team(2),
      bulletType(2), colour{0, 0, 0, 0}, cooldown(0), burstCount(0), heat(0) {
    rebuildModel();
}

BulletHolder::~BulletHolder() {
    delete next;
    delete[] lineVertices;
    delete[] lineColours;
    delete[] lineIndices;
    delete[] bullets;
}

// The prototype must be configured before the range line, whose length comes from its life and
// speed. Bullets in flight keep their own speed, life and power but take on the new radius and
// outline.
void BulletHolder::setBulletType(int type) {
    bulletType = type;
    configurePrototype();
    rebuildModel();
    buildRangeLine();
}

void BulletHolder::configurePrototype() {
    showRangeLine = false;
    const BulletKind& k = kindOf(bulletType);
    prototype.speed = k.speed;
    prototype.life = k.life;
    prototype.lifeLeft = k.life;
    prototype.power = k.power;
    prototype.turnRate = k.turnRate;
    showRangeLine = k.rangeLine;
}

void BulletHolder::rebuildModel() {
    releaseModel();
    // The pool's current radius is scaled again on every rebuild.
    float r = slotCount > 0 ? bullets[0].radius : prototype.radius;
    // Half length and half width as multiples of r: with r 5, the default outline reaches from -10
    // to 10 and is 8 wide.
    float l = 2.0f, w = 0.8f;
    switch (bulletType) {
    case 1:
    case 7:
    case 9:
        w = 1.5f;
        break;
    case 4:
    case 5:
        r *= 2.0f;
        l = 4.0f;
        break;
    case 8:
        r *= 16.0f;
        l = 1.0f;
        break;
    default:
        break;
    }
    radius = r;
    for (int i = 0; i < slotCount; i++)
        bullets[i].radius = r;

    allocateModel(5, 6);
    // The tip lies on +x, the direction of heading 0, so draw only has to rotate by the bullet's
    // heading.
    const float outline[5][2] = {{l * r, 0},
                                 {0.6f * l * r, w * r},
                                 {-l * r, w * r},
                                 {-l * r, -w * r},
                                 {0.6f * l * r, -w * r}};
    for (int i = 0; i < 5; i++) {
        vertices[i * 3 + 0] = outline[i][0];
        vertices[i * 3 + 1] = outline[i][1];
        vertices[i * 3 + 2] = 0.0f;
    }
    const uint16_t order[6] = {0, 1, 2, 3, 4, 0};
    for (int i = 0; i < 6; i++)
        indices[i] = order[i];
}

// Points are relative to the gun, along +x. Types without a visible line get the arrays too;
// showRangeLine hides them.
void BulletHolder::buildRangeLine() {
    delete[] lineVertices;
    delete[] lineColours;
    delete[] lineIndices;
    int n = bulletType == 6 ? 6 : 3;
    lineVertexCount = n;
    lineIndexCount = n;
    // Zeroed, because only the coordinates that differ from 0 are filled in below.
    lineVertices = new float[n * 3]();
    lineColours = new float[n * 4]();
    lineIndices = new uint16_t[n]();

    float life = static_cast<float>(prototype.life);
    float s = prototype.speed;
    float range = life * s;
    // The line starts to fade out six frames of flight before its end: life 60 at speed 50 gives a
    // range of 3000 and a fade from 2700. The gun's own velocity is not counted.
    float fade = (life - 6.0f) * s;

    auto setColour = [this](int v, float r, float g, float b, float a) {
        lineColours[v * 4 + 0] = r;
        lineColours[v * 4 + 1] = g;
        lineColours[v * 4 + 2] = b;
        lineColours[v * 4 + 3] = a;
    };

    // Two lines, matching the pair of muzzles in fire: 20 units to each side and splayed outwards
    // by 10 degrees.
    if (bulletType == 6) {
        for (int side = 0; side < 2; side++) {
            float j = side == 0 ? -1.0f : 1.0f;
            float a = 10.0f * j * degToRad;
            float* v = lineVertices + side * 9;
            v[0] = 0.0f;
            v[1] = 20.0f * j;
            v[3] = fade * cosF(a);
            v[4] = 20.0f * j + fade * sinF(a);
            v[6] = range * cosF(a);
            v[7] = 20.0f * j + range * sinF(a);
            setColour(side * 3 + 0, 0.9f, 0.6f, 0.1f, 0.6f);
            setColour(side * 3 + 1, 0.9f, 0.6f, 0.3f, 0.2f);
            setColour(side * 3 + 2, 0.9f, 0.6f, 0.3f, 0.0f);
        }
        // One strip draws both lines, out along the first and back along the second. The link
        // between the far ends (2 to 5) has alpha 0 at both points, so blending hides it.
        const uint16_t order[6] = {0, 1, 2, 5, 4, 3};
        for (int i = 0; i < 6; i++)
            lineIndices[i] = order[i];
        return;
    }

    lineVertices[3] = fade;
    lineVertices[6] = range;
    for (int i = 0; i < 3; i++)
        lineIndices[i] = static_cast<uint16_t>(i);
    if (bulletType == 2) {
        setColour(0, 0.1f, 0.4f, 0.8f, 0.6f);
        setColour(1, 0.1f, 0.6f, 0.8f, 0.2f);
        setColour(2, 0.1f, 0.6f, 0.8f, 0.0f);
    } else if (bulletType == 8) {
        setColour(0, 0.8f, 0.8f, 0.9f, 0.6f);
        setColour(1, 0.8f, 0.9f, 0.9f, 0.2f);
        setColour(2, 0.8f, 0.9f, 0.9f, 0.0f);
    } else {
        setColour(0, 0.9f, 0.2f, 0.1f, 0.9f);
        setColour(1, 0.9f, 0.4f, 0.1f, 0.4f);
        setColour(2, 0.9f, 0.4f, 0.1f, 0.0f);
    }
}

void BulletHolder::fire() {
    // Drawn on every call, also when the volley is refused.
    float u = static_cast<float>(rand16()) / 65536.0f;
    // In degrees, growing with heat: for u from 0 to 1, heat 500 gives at most half a degree
    // either way. Type 2 uses half of it, type 3 all of it, and the other types none.
    float spread = (2.0f * u - 1.0f) * static_cast<float>(heat) / 1000.0f;
    if (cooldown != 0) return;

    const float a = heading;
    int n = burstCount;
    int heatAdded = 0;
    // Cooldown after the volley: `shortWait` while the burst goes on, `longWait`
    // once burstCount has wrapped to 0.
    int shortWait = 0, longWait = 0;
    switch (bulletType) {
    case 1:
        // A fan from -20 to 20 degrees. The burst counter runs 0, 1, 2, 0, so the waits after
        // three volleys are 6, 6 and 12 frames.
        for (int i = 0; i < 5; i++)
            launch(position, velocity, a + static_cast<float>(i * 10 - 20));
        burstCount = (n + 1) % 3;
        shortWait = 6, longWait = 12, heatAdded = 50;
        break;
    case 2:
        launch(position, velocity, a + 0.5f * spread);
        burstCount = 0;
        shortWait = longWait = 3, heatAdded = 20;
        break;
    case 3:
        launch(position, velocity, a + spread);
        burstCount = (n + 1) % 3;
        shortWait = 4, longWait = 48, heatAdded = 20;
        break;
    case 4:
        launch(position, velocity, a);
        burstCount = (n + 1) % 2;
        shortWait = 12, longWait = 60, heatAdded = 200;
        break;
    case 5:
        launch(position, velocity, a);
        burstCount = 0;
        shortWait = longWait = 180, heatAdded = 200;
        break;
    case 6: {
        // The offset points 90 degrees clockwise of the heading: at heading 0 the right muzzle
        // sits at y -20 and its bullet leaves at -10 degrees.
        float rad = (a - 90.0f) * degToRad;
        float ox = 20.0f * cosF(rad), oy = 20.0f * sinF(rad);
        const float right[3] = {position[0] + ox, position[1] + oy, position[2] + 0.0f};
        const float left[3] = {position[0] - ox, position[1] - oy, position[2] - 0.0f};
        launch(right, velocity, a - 10.0f);
        launch(left, velocity, a + 10.0f);
        burstCount = (n + 1) % 5;
        shortWait = 2, longWait = 48, heatAdded = 30;
        break;
    }
    case 7:
        launch(position, velocity, a + 180.0f - 15.0f);
        launch(position, velocity, a + 180.0f);
        launch(position, velocity, a + 180.0f + 15.0f);
        burstCount = (n + 1) % 2;
        shortWait = 8, longWait = 48, heatAdded = 50;
        break;
    case 8:
        launch(position, velocity, a);
        burstCount = (n + 1) % 6;
        shortWait = 24, longWait = 60, heatAdded = 60;
        break;
    case 9:
        // Even volleys fill the gaps of the odd ones: steps of 30 degrees
        // shifted by 15.
        if (n % 2 == 0) {
            // Centred on the rear: seven bullets from -90 to 90 degrees here, six from -75 to 75
            // in the other volley.
            for (int i = 0; i < 7; i++)
                launch(position, velocity, a + 180.0f + static_cast<float>(i * 30 - 90));
        } else {
            for (int i = 0; i < 6; i++)
                launch(position, velocity, a + 180.0f + static_cast<float>(i * 30 - 75));
        }
        burstCount = (n + 1) % 2;
        shortWait = 6, longWait = 24, heatAdded = 50;
        break;
    case 10: {
        Machine* aim = acquireTarget(true);
        Bullet* b = launch(position, velocity, a);
        // launch clears the target, so it can only be set afterwards; with a full pool there is no
        // bullet to give it to.
        if (b) b->target = aim;
        burstCount = 0;
        shortWait = longWait = 120, heatAdded = 60;
        break;
    }
    default:
        burstCount = 0;
        cooldown = 1;
        return;
    }
    // Cooldown and heat are charged even if the pool was full and nothing was launched. Heat rises
    // after the launches, so it weakens the next volley, not this one: type 2 fires its first shot
    // from cold at power 20 and, if no heat is lost, its second at 20 * 980 / 1000 = 19.
    cooldown = burstCount != 0 ? shortWait : longWait;
    heat = heat + heatAdded < 1000 ? heat + heatAdded : 1000;
}

// Takes the first free slot and returns nullptr when there is none. The bullet stays owned by the
// pool, and its slot is reused once active is 0 again.
Bullet* BulletHolder::launch(const float pos[3], const float vel[3], float angle) {
    Bullet* b = nullptr;
    for (int i = 0; i < slotCount; i++) {
        if (bullets[i].active == 0) {
            b = &bullets[i];
            break;
        }
    }
    if (!b) return nullptr;

    b->target = nullptr;
    // Heat scales power down in whole numbers but never to 0 or across the sign: 20 at heat 500
    // becomes 10, 20 at heat 1000 becomes 1, and -2 at heat 600 becomes -1, still healing.
    int p = prototype.power * (1000 - heat) / 1000;
    if (prototype.power > 0) {
        if (p < 1) p = 1;
    } else if (p > -1) {
        p = -1;
    }
    b->power = p;
    b->speed = prototype.speed;
    b->turnRate = prototype.turnRate;
    b->life = prototype.life;
    b->lifeLeft = prototype.life;
    if (bulletType == 4 || bulletType == 5) b->target = acquireTarget(false);

    float rad = angle * degToRad;
    for (int i = 0; i < 3; i++)
        b->position[i] = pos[i];
    b->velocity[0] = b->speed * cosF(rad) + vel[0];
    b->velocity[1] = b->speed * sinF(rad) + vel[1];
    b->velocity[2] = 0.0f + vel[2];
    // The gun's velocity has been added, so speed is measured again: 50 fired straight ahead from
    // a gun moving at 10 becomes 60. The heading keeps the aimed angle, which may differ from the
    // direction of flight.
    b->speed = std::sqrt(b->velocity[0] * b->velocity[0] + b->velocity[1] * b->velocity[1] +
                         b->velocity[2] * b->velocity[2]);
    b->active = 1;
    b->heading = angle;
    return b;
}

// Draws the rest of the chain first. The caller must have the vertex array enabled, as only the
// pointer is set here.
void BulletHolder::draw() {
    if (next) next->draw();
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glColor4fv(colour);
    for (int i = 0; i < slotCount; i++) {
        const Bullet& b = bullets[i];
        // A slot with any other non-zero value is not drawn, yet launch does not reuse it either.
        if (b.active != 1) continue;
        glPushMatrix();
        glTranslatef(b.position[0], b.position[1], b.position[2]);
        glRotatef(b.heading, 0.0f, 0.0f, 1.0f);
        glDrawElements(GL_TRIANGLE_FAN, 6, GL_UNSIGNED_SHORT, indices);
        glPopMatrix();
    }
}

// Applies no transform, so the current matrix must already place and turn the line with the gun.
void BulletHolder::drawRangeLine() {
    if (!showRangeLine) return;
    glVertexPointer(3, GL_FLOAT, 0, lineVertices);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, lineColours);
    display().lineWidth(bulletType == 8 ? 9.0f : 3.0f);
    glDrawElements(GL_LINE_STRIP, lineIndexCount, GL_UNSIGNED_SHORT, lineIndices);
    // Later lines get the usual width back. The current colour is undefined after drawing with a
    // colour array, so whatever is drawn next must set its own.
    display().lineWidth(1.0f);
    glDisableClientState(GL_COLOR_ARRAY);
}
