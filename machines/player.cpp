/*
 * Equips the player's machine and runs its fuel. fly settles fuel and any loss of hp before the
 * shared update moves the machine.
 */
#include "machines/player.h"

#include "projectiles/bullet.h"

_Player::_Player() : fuel(10), fuelTarget(5400), maxFuel(5400), lastHitPower(0) {
    flags = 0;
    blastRadius = 120;

    mainWeapon = new _BulletHolder(100);
    mainWeapon->setBulletType(1);
    // The second holder in this chain is the one steer switches to after a long burst.
    mainWeapon->next = new _BulletHolder(100);
    mainWeapon->next->setBulletType(2);
    subWeapon = new _BulletHolder(10);
    subWeapon->setBulletType(4);

    _BulletHolder* chains[2] = {mainWeapon, subWeapon};
    for (_BulletHolder* head : chains) {
        for (_BulletHolder* h = head; h != nullptr; h = h->next) {
            h->team = h->bulletType == 10 ? (team == 0 ? 1 : 0) : team;
            for (int i = 0; i < 4; ++i) {
                h->colour[i] = lineColour[i];
            }
            h->owner = this;
        }
    }
}

void _Player::fly() {
    if (fuel != 0) {
        if (fuel < fuelTarget) {
            // Closes a tenth of the gap plus 1, so small gaps still shrink: 10 towards 5400 gives
            // 550, then 549 after the drain.
            int climb = fuel + toInt(static_cast<float>(fuelTarget - fuel) * 0.1f) + 1;
            fuel = climb < fuelTarget ? climb : fuelTarget;
        }
        fuel -= 1;
        fuelTarget -= 1;
    }
    if (fuel == 0 && hp > 0) {
        // Lowered first so that takeHit sees the reduced hp.
        hp -= 2;
        takeHit(nullptr);
    }
    update();
}
