// Tells the player that a file was not saved: one line on standard error
// with the file, what failed and why. The same failure again stays quiet
// (the scores are saved at every start and every run's end); once a save
// has worked, the next failure is told again.
#pragma once

#include <string>
#include <utility>

struct FileError;

class SaveNotice {
  public:
    // `what` names the contents: "the best scores".
    explicit SaveNotice(std::string what) : what(std::move(what)) {}

    void saved() { told.clear(); }
    // `path` is the file that was to be saved ("" when there is none).
    void failed(const std::string& path, const FileError& error);
    void failed(const std::string& path, const std::string& reason);

  private:
    std::string what;
    std::string told; // the line last written, "" since the last save that worked
};
