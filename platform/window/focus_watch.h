// Whether the game's window still holds the keyboard focus, asked of the X
// server a few times a second (freeglut reports no focus changes).
#pragma once

class FocusWatch {
  public:
    // True once each time the window, having held the focus, holds it no
    // longer. Asks at most every kIntervalMs of the window library's clock.
    bool lost(int nowMs);
    // Whether the window held the focus when last asked.
    bool held() const { return held_; }

  private:
    static constexpr int kIntervalMs = 100;
    bool held_ = false;
    int askedMs_ = -kIntervalMs;
};
