// Descriptors 0, 1 and 2 are standard input, output and error: a program
// started with one of them closed (`game >&-`, a launcher that closes them)
// would hand that number to the next file or socket it opens, and its report
// lines and messages would land there (in the X connection, say).
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (input
// read-only, the others write-only); open ones stay as they are. Call it
// first thing in main, before anything opens a file.
void openClosedStandardDescriptors();
