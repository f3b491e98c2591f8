#include "projectiles/particle.h"

_Particle::_Particle() {}
_ParticlePool::_ParticlePool() : cursor(0) {}
void _ParticlePool::emit(int, float, float, float, float, float, float, float, float, float, int,
                         float, float, float, float) {}
void _ParticlePool::update() {}
void _ParticlePool::draw() {}
