/*
 * Builds the rows of the options list and carries out their changes. A change first copies the
 * settings, edits the store's values in place and then goes through apply(), which compares the
 * copy with the new values, passes them to sound, controls and renderer, and saves the file. Text
 * for the player goes into the caller's OptionsMessages: the change functions fill its two lines,
 * apply() its file note. The mute flag lives in soundVolume() and the real fullscreen state in the
 * window system, so the rows read them there.
 */
#include "shell/options_items.h"

#include <GL/gl.h>

#include "audio/sound_bank.h"
#include "audio/sound_volume.h"
#include "core/display.h"
#include "core/game.h"
#include "platform/pads/pad_source.h"
#include "platform/window/window_system.h"
#include "settings/key_bindings.h"
#include "settings/settings_store.h"
#include "shell/input.h"

namespace {

constexpr int kVolumeStep = 10; // percent
constexpr int kSpecialF1 = 1;   // the window library's special-key codes
constexpr int kSpecialF11 = 11;
constexpr int kEscape = 27;
constexpr int kRumbleSampleMs = 200;

// Indexed by the KeyAction value, so an entry's place here must match the enum; kKeyOrder alone
// sets the order on the screen.
const char* const kActionLabels[kKeyActionCount] = {
    "STEER LEFT", "STEER UP", "STEER RIGHT", "STEER DOWN", "SHOT",  "MISSILES",
    "ZOOM",       "HOVER",    "START",       "BACK",       "PAUSE", "MUTE",
};
const KeyAction kKeyOrder[] = {ActionLeft,  ActionUp,      ActionRight, ActionDown,
                               ActionShot,  ActionMissile, ActionHover, ActionZoom,
                               ActionStart, ActionPause,   ActionBack,  ActionMute};

Settings& values() {
    return settingsStore().values;
}

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

std::string renderScaleName(int scale) {
    if (scale == kRenderScaleAuto) return "AUTO";
    if (scale == kRenderScaleNative) return "NATIVE";
    return std::to_string(scale);
}

// Steps a value and wraps past either end to the opposite limit, dropping the overshoot: in 0 to
// 100 by tens, 100 goes up to 0, 0 goes down to 100, and 95 goes up to 0.
int stepped(int value, int step, int lowest, int highest) {
    value += step;
    if (value > highest) return lowest;
    if (value < lowest) return highest;
    return value;
}

// What the game runs with follows the settings at once; the file follows.
void apply(Game& game, const Settings& before, OptionsMessages& said) {
    const Settings& v = values();
    soundVolume().music = v.musicVolume;
    soundVolume().effects = v.effectsVolume;
    applySoundVolume(game.sounds, game.music);
    useControlSettings(v);
    if (!(v.keys == before.keys)) {
        if (game.pressSpaceText) game.buildKeyHintTexts();
        if (optionsScreenSetUp().bindingsChanged) optionsScreenSetUp().bindingsChanged(v.keys);
    }
    if (v.renderScale != before.renderScale && optionsScreenSetUp().renderScale) {
        // glGetString returns null when no GL context is current; the empty name then keeps a null
        // pointer from offscreenFactorFor().
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        display().setOffscreenFactor(offscreenFactorFor(v.renderScale, renderer ? renderer : ""));
    }
    // Saving is tried on each apply, even if no setting differs, so a note from an earlier failure
    // goes away once a save succeeds or finds nothing to write.
    switch (settingsStore().save()) {
    case SettingsStore::Saved:
    case SettingsStore::Unchanged:
        said.fileNote.clear();
        break;
    case SettingsStore::NotUnderstood:
        said.fileNote = "SETTINGS FILE HAS LINES THE GAME DOES NOT KNOW";
        break;
    case SettingsStore::NotWritten:
        said.fileNote = settingsStore().path.empty() ? "NO SETTINGS FILE"
                                                     : "THE SETTINGS FILE CANNOT BE WRITTEN";
        break;
    }
    if (!said.fileNote.empty()) said.fileNote += " - KEPT FOR THIS RUN";
}

} // namespace

OptionsScreenSetUp& optionsScreenSetUp() {
    static OptionsScreenSetUp setUp;
    return setUp;
}

int listOptionsItems(OptionsItem items[kMaxOptionsItems]) {
    int count = 0;
    // Appends without a bounds check. With both optional rows there are 5 items, 12 keys and 5
    // more, 22 in all, below kMaxOptionsItems (32); keep it so when adding rows.
    auto add = [&](OptionsItemKind kind, int action = 0) { items[count++] = {kind, action}; };
    if (windowSystem().canToggleFullscreen()) add(ItemFullscreen);
    if (optionsScreenSetUp().renderScale) add(ItemRenderScale);
    add(ItemMusic);
    add(ItemEffects);
    add(ItemMute);
    for (KeyAction action : kKeyOrder)
        add(ItemKey, action);
    add(ItemDefaultKeys);
    add(ItemFocusPause);
    add(ItemRumble);
    add(ItemResetAll);
    add(ItemDone);
    return count;
}

const char* optionsActionLabel(int action) {
    return action >= 0 && action < kKeyActionCount ? kActionLabels[action] : "";
}

const char* optionsItemLabel(const OptionsItem& item) {
    switch (item.kind) {
    case ItemFullscreen:
        return "FULLSCREEN";
    case ItemRenderScale:
        return "RENDER SCALE";
    case ItemMusic:
        return "MUSIC VOLUME";
    case ItemEffects:
        return "EFFECTS VOLUME";
    case ItemMute:
        return "MUTE ALL SOUND";
    case ItemKey:
        return optionsActionLabel(item.action);
    case ItemDefaultKeys:
        return "DEFAULT KEYS";
    case ItemFocusPause:
        return "PAUSE ON FOCUS LOSS";
    case ItemRumble:
        return "PAD RUMBLE";
    case ItemResetAll:
        return "RESET EVERY SETTING";
    case ItemDone:
        return "DONE";
    }
    return "";
}

std::string optionsItemValue(const OptionsItem& item) {
    const Settings& v = values();
    switch (item.kind) {
    case ItemFullscreen:
        // Asked of the window rather than v.fullscreen, so the row shows the state the window is
        // really in.
        return onOff(windowSystem().fullscreen());
    case ItemRenderScale:
        return renderScaleName(v.renderScale);
    case ItemMusic:
        return std::to_string(v.musicVolume);
    case ItemEffects:
        return std::to_string(v.effectsVolume);
    case ItemMute:
        return onOff(soundVolume().muted);
    case ItemKey:
        return keyBindings().hintNames[item.action];
    case ItemFocusPause:
        return onOff(v.pauseOnFocusLoss);
    case ItemRumble:
        return onOff(v.rumble);
    default:
        return "";
    }
}

void changeOptionsItem(Game& game, const OptionsItem& item, int step, OptionsMessages& said) {
    // A copy, while v below refers to the store itself; apply() needs both the old and the new
    // values.
    const Settings before = values();
    Settings& v = values();
    switch (item.kind) {
    case ItemFullscreen:
        windowSystem().toggleFullscreen();
        // Read back instead of flipped, so a toggle that the window system did not carry out is
        // not stored as done.
        v.fullscreen = windowSystem().fullscreen();
        break;
    case ItemRenderScale:
        v.renderScale = stepped(v.renderScale, step, kRenderScaleAuto, 3);
        break;
    case ItemMusic:
        v.musicVolume = stepped(v.musicVolume, step * kVolumeStep, 0, 100);
        break;
    case ItemEffects:
        v.effectsVolume = stepped(v.effectsVolume, step * kVolumeStep, 0, 100);
        break;
    case ItemMute:
        soundVolume().muted = !soundVolume().muted;
        break;
    case ItemFocusPause:
        v.pauseOnFocusLoss = !v.pauseOnFocusLoss;
        break;
    case ItemRumble:
        v.rumble = !v.rumble;
        break;
    default:
        // Key, default-key, reset and DONE rows have no value to step: leaving here skips the save
        // and the samples, so left and right do nothing on them.
        return;
    }
    // Must come before the samples, so that the effects sample plays at the volume just set.
    apply(game, before, said);
    // A sample of what changed.
    if (item.kind == ItemEffects && game.sounds) game.sounds->effects[SoundItem].play(1.0f);
    if (item.kind == ItemRumble && v.rumble && padSource()) padSource()->rumble(kRumbleSampleMs);
}

void bindOptionsKey(Game& game, int action, bool special, int code, OptionsMessages& said) {
    if (!special && code == kEscape) return said.say("NO KEY CHANGED");
    if (special && code == kSpecialF11) return said.say("F11 ALWAYS TOGGLES FULLSCREEN");
    if (special && code == kSpecialF1) return said.say("F1 ALWAYS OPENS THE OPTIONS");
    const std::string name = keyNameOf(special, code);
    if (name.empty()) return said.say("THE GAME CANNOT NAME THAT KEY", "SETTINGS INI CAN BIND IT");
    const Settings before = values();
    KeyLists& lists = values().keys;
    const std::string hint = keyHintName(name);
    said.say("");
    for (int other = 0; other < kKeyActionCount; ++other) {
        if (other == action || !listHasKey(lists.list[other], special, code)) continue;
        // If SHOT has X and MISSILES has only C, choosing C for SHOT gives X to MISSILES and C to
        // SHOT. Had MISSILES C and V, it would keep V and SHOT's X would be dropped.
        const std::string rest = listWithoutKey(lists.list[other], special, code);
        if (rest.empty()) {
            // Its only key: the other action takes this one's old keys.
            lists.list[other] = before.keys.list[action];
            said.say(hint + " WAS ALREADY " + kActionLabels[other],
                     std::string("SWAPPED - ") + kActionLabels[other] + " IS NOW " +
                         keyHintName(lists.list[other]));
        } else {
            lists.list[other] = rest;
            said.say(hint + " WAS ALREADY " + kActionLabels[other],
                     std::string(kActionLabels[other]) + " KEEPS ITS OTHER KEYS");
        }
    }
    // The pressed key becomes the action's whole list: with X and V bound, pressing C leaves only
    // C.
    lists.list[action] = name;
    apply(game, before, said);
}

void resetOptionsKeys(Game& game, OptionsMessages& said) {
    const Settings before = values();
    values().keys = KeyLists();
    apply(game, before, said);
    said.say("EVERY KEY IS BACK TO ITS DEFAULT");
}

void resetEverySetting(Game& game, OptionsMessages& said) {
    const Settings before = values();
    // apply() does not touch the window, so leaving fullscreen has to happen here.
    if (windowSystem().canToggleFullscreen() && windowSystem().fullscreen())
        windowSystem().toggleFullscreen();
    values() = Settings();
    // Mute is kept in soundVolume(), which the assignment above does not reach.
    soundVolume().muted = false;
    apply(game, before, said);
    said.say("EVERY SETTING IS BACK TO ITS DEFAULT");
}
