#include "world/stage.h"

void runStage() {}
