/*
 * The FileError overload turns the error into text for the string overload, which compares whole
 * lines, so a new path or reason is told at once.
 */
#include "platform/files/save_notice.h"

#include "platform/files/atomic_file.h"
#include "platform/files/message_box.h"

void SaveNotice::failed(const std::string& path, const FileError& error) {
    failed(path, error.text(path));
}

void SaveNotice::failed(const std::string& path, const std::string& reason) {
    std::string line = "cannot save " + what;
    if (!path.empty()) line += " to " + path;
    line += ": " + reason;
    if (line == told) return;
    told = line;
    showMessageBox("kestro-blast", line.c_str());
}
