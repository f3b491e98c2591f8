/*
 * Holds the run's one settings store and writes it back only when a value has changed.
 * startSettingsStore comes first: until it sets a path, changed values give NotWritten.
 */
#include "settings/settings_store.h"

SettingsStore::Outcome SettingsStore::save(std::string* problem) {
    if (values == saved) return Unchanged;
    if (path.empty()) return NotWritten;
    // The file is read again: the player may have edited it meanwhile.
    const SettingsRead onDisk = loadSettings(path);
    if (!onDisk.understood) return NotUnderstood;
    if (!saveSettings(path, values, problem)) return NotWritten;
    // Updated only after a successful write, so a failed save is tried again next time.
    saved = values;
    return Saved;
}

SettingsStore& settingsStore() {
    static SettingsStore store;
    return store;
}

void startSettingsStore(const std::string& path, const Settings& fromFile) {
    SettingsStore& store = settingsStore();
    store.path = path;
    store.values = fromFile;
    store.saved = fromFile;
}
