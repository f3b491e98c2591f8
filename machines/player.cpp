/*
 * Arms the player's machine and runs its fuel: the constructor builds two weapon chains and marks
 * each holder with this machine's team, colour and owner, and fly() settles fuel before calling
 * update().
 */
#include "machines/player.h"

#include "projectiles/bullet.h"

Player::Player() : fuel(10), fuelTarget(5400), maxFuel(5400), lastHitPower(0) {
    flags = 0;
    blastRadius = 120;

    mainWeapon = new BulletHolder(100);
    mainWeapon->setBulletType(1);
    mainWeapon->next = new BulletHolder(100);
    mainWeapon->next->setBulletType(2);
    subWeapon = new BulletHolder(10);
    subWeapon->setBulletType(4);

    BulletHolder* chains[2] = {mainWeapon, subWeapon};
    for (BulletHolder* head : chains) {
        for (BulletHolder* h = head; h != nullptr; h = h->next) {
            h->team = h->bulletType == 10 ? (team == 0 ? 1 : 0) : team;
            for (int i = 0; i < 4; ++i) {
                h->colour[i] = lineColour[i];
            }
            h->owner = this;
        }
    }
}

void Player::fly() {
    if (fuel != 0) {
        if (fuel < fuelTarget) {
            // Closes a tenth of the gap plus one, so a gap under ten still shrinks: 10 towards
            // 5400 gives 10 + 539 + 1 = 550, then 549 after the drain.
            int climb = fuel + toInt(static_cast<float>(fuelTarget - fuel) * 0.1f) + 1;
            fuel = climb < fuelTarget ? climb : fuelTarget;
        }
        fuel -= 1;
        fuelTarget -= 1;
    }
    if (fuel == 0 && hp > 0) {
        hp -= 2;
        takeHit(nullptr);
    }
    update();
}
