// The level design: releases the waves of the stage in a fixed order.
#pragma once

void runStage();
