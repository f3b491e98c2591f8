// A message for the user: written to standard error as one UTF-8 line.
#pragma once

void showMessageBox(const char* caption, const char* text);
// Messages dropped so far because standard error could not take them at once.
int droppedMessages();
