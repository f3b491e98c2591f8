/*
 * Loads the settings file and writes changed values back into it while keeping the user's own
 * lines. The table from settingKeys() drives both directions: each row names its section and key
 * and knows how to read, write and describe its value. Loading goes from readSettingsFile to
 * parseSettings, which collects messages for whatever it cannot understand. Saving reads the file
 * again, stops if any of it is not understood, merges the values in with settingsText, parses the
 * result as a test and only then replaces the file.
 */
#include "settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/atomic_file.h"
#include "platform/files/data_path.h"
#include "platform/files/symbolic_link.h"

namespace {

// Bounds writing as well: saveSettings refuses a longer text, which the next start could not load.
constexpr size_t kLargestFile = 64 * 1024; // bytes; a settings file is a few hundred
constexpr size_t kMessagesPerFile = 5;     // then one line counts the rest
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"; // UTF-8's, as Windows editors write
constexpr const char* kHeader =
    "# KESTRO-BLAST settings. Lines are `key = value`; `#` starts a comment.\n"
    "# The game rewrites the values it changes and keeps everything else.\n";

// Also drops a trailing '\r', so files with CRLF line ends parse like those with LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, independent of the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One line of the file, classified.
struct Line {
    enum Kind { Blank, Comment, Section, Entry, Bad } kind = Blank;
    std::string_view section; // Section: its name
    std::string_view key;     // Entry
    std::string_view value;   // Entry
};

// A comment sign counts only as the first character after the leading blanks: in `a = b # c` the
// value is `b # c`.
Line classify(std::string_view raw) {
    Line line;
    const std::string_view text = trim(raw);
    if (text.empty()) return line;
    if (text.front() == '#' || text.front() == ';') {
        line.kind = Line::Comment;
    } else if (text.front() == '[') {
        // The length test refuses "[]", which has no room for a name.
        if (text.back() != ']' || text.size() < 3) {
            line.kind = Line::Bad;
        } else {
            line.kind = Line::Section;
            line.section = trim(text.substr(1, text.size() - 2));
        }
    } else if (const size_t eq = text.find('='); eq != std::string_view::npos && eq > 0) {
        // The first '=' splits the line, so `a = b = c` has the value `b = c`. The text is already
        // trimmed, so an '=' past position 0 guarantees a key that is not empty; the value may be
        // empty, and the key's read() judges it.
        line.kind = Line::Entry;
        line.key = trim(text.substr(0, eq));
        line.value = trim(text.substr(eq + 1));
    } else {
        line.kind = Line::Bad;
    }
    return line;
}

// Names must match exactly, case included. Returns null for an unknown one.
const SettingKey* findKey(std::string_view section, std::string_view name) {
    for (const SettingKey& key : settingKeys())
        if (section == key.section && name == key.name) return &key;
    return nullptr;
}

bool knownSection(std::string_view section) {
    for (const SettingKey& key : settingKeys())
        if (section == key.section) return true;
    return false;
}

// Calls visit(lineNumber, rawLine) for each line, without the '\n'.
template <class Visit> void forEachLine(std::string_view text, Visit visit) {
    int number = 1;
    // A final '\n' ends the last line rather than starting another: "a\n" is one line, "a\nb" two.
    // An empty text has none.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        visit(number++, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Control characters become '?', so text from the file cannot break up a message.
std::string quoted(std::string_view s) {
    constexpr size_t kShown = 40; // characters of a bad line shown in a message
    std::string out = "\"";
    for (char c : s.substr(0, kShown))
        out += (c >= 0x20 && c != 0x7f) ? c : '?';
    if (s.size() > kShown) out += "...";
    return out + "\"";
}

bool looksLikeText(std::string_view text) {
    // The bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and up, do not count as
    // control characters.
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
    return true;
}

// The single form in which values are written: an entry spelled `a=1` comes back as `a = 1`.
std::string entryLine(const SettingKey& key, const Settings& settings) {
    return std::string(key.name) + " = " + key.write(settings);
}

std::string commentedEntry(const SettingKey& key, const Settings& settings,
                           std::string_view lineEnd) {
    // Only one '#' is written, so a key's comment must be a single line; a second would be parsed
    // as a setting.
    return std::string("# ") + key.comment + std::string(lineEnd) + entryLine(key, settings) +
           std::string(lineEnd);
}

// The file's line ending: its first line's, LF when it has none.
std::string_view lineEndingOf(std::string_view text) {
    const size_t end = text.find('\n');
    return end != std::string_view::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

// A commented file of every key.
std::string newSettingsText(const Settings& settings) {
    std::string out = kHeader;
    std::string_view section;
    for (const SettingKey& key : settingKeys()) {
        // A header is written whenever the section changes, so the table must keep the keys of one
        // section together or its header would appear twice.
        if (section != key.section) {
            section = key.section;
            out += "\n[";
            out += section;
            out += "]\n";
        }
        out += '\n';
        out += commentedEntry(key, settings, "\n");
    }
    return out;
}

SettingsRead unreadable(const std::string& path, const std::string& why) {
    SettingsRead read;
    // Marks the read as failed while its values stay at their defaults.
    read.understood = false;
    read.messages.push_back(path + ": " + why + "; using the default settings");
    return read;
}

// Reads a regular file of at most kLargestFile bytes into `text`; otherwise
// a SettingsRead with the reason. `missing` tells a file that is not there.
bool readSettingsFile(const std::string& path, std::string& text, SettingsRead& failure,
                      bool& missing) {
    missing = false;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR, where part of the path is not a folder, also means there is no such file.
        // Neither case is a failure: loading gives plain defaults and saving goes on to create the
        // file.
        if (errno == ENOENT || errno == ENOTDIR) {
            missing = true;
        } else {
            failure =
                unreadable(path, std::string("cannot be read (") + std::strerror(errno) + ")");
        }
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        failure = unreadable(path, "is not a regular file");
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > kLargestFile) {
        failure = unreadable(path, "is larger than 64 KiB");
        return false;
    }
    // O_NONBLOCK matters if the path has become a FIFO since the stat: a plain open would wait for
    // a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure = unreadable(path, std::string("cannot be read (") + std::strerror(errno) + ")");
        return false;
    }
    char buffer[4096];
    text.clear();
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close(), which may set errno itself.
            const int error = errno;
            close(fd);
            failure =
                unreadable(path, std::string("cannot be read (") + std::strerror(error) + ")");
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked again while reading, as the file may have grown since the stat. The text passes
        // the limit by at most one buffer before the loop gives up.
        if (text.size() > kLargestFile) {
            close(fd);
            failure = unreadable(path, "is larger than 64 KiB");
            return false;
        }
    }
    close(fd);
    if (!looksLikeText(text)) {
        failure = unreadable(path, "is not a text file");
        return false;
    }
    return true;
}

} // namespace

// `out` is written only on a match, so a refused value leaves the caller's setting alone. The
// comma expressions assign first and then return true.
bool parseYesNo(std::string_view value, bool& out) {
    for (const char* yes : {"yes", "true", "on", "1"})
        if (equalsIgnoringCase(value, yes)) return out = true, true;
    for (const char* no : {"no", "false", "off", "0"})
        if (equalsIgnoringCase(value, no)) return out = false, true;
    return false;
}

// Accepts digits, one 'x' or 'X', and digits, without blanks: "1280x720" gives 1280 and 720, while
// "1280", "1280x" and "1280 x 720" are refused.
bool parseWindowSize(std::string_view value, int& width, int& height) {
    int parts[2] = {0, 0};
    int part = 0;
    size_t digits = 0;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            // At most five digits a side, leading zeros included, keeps each number at 99999 or
            // less, so the int cannot overflow.
            if (++digits > 5) return false;
            parts[part] = parts[part] * 10 + (c - '0');
        } else if ((c == 'x' || c == 'X') && part == 0 && digits > 0) {
            // The condition above demands part 0, so a second 'x' is refused and `part` stays a
            // valid index.
            part = 1;
            digits = 0;
        } else {
            return false;
        }
    }
    if (part != 1 || digits == 0) return false;
    if (parts[0] < kWindowMinWidth || parts[0] > kWindowMaxWidth || parts[1] < kWindowMinHeight ||
        parts[1] > kWindowMaxHeight)
        return false;
    // Set only once both numbers have passed, so a refused size changes neither output.
    width = parts[0];
    height = parts[1];
    return true;
}

SettingsRead parseSettings(std::string_view text, std::string_view fileName) {
    SettingsRead read;
    // Left in place, the mark would become part of the first line and hide a '[' or '#' there.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    size_t problems = 0;
    auto problem = [&](int number, const std::string& what) {
        read.understood = false;
        // Counting goes on past the limit for the closing line: with seven problems, five are
        // shown and "2 more lines" follows.
        if (++problems <= kMessagesPerFile)
            read.messages.push_back(std::string(fileName) + ":" + std::to_string(number) + ": " +
                                    what);
    };
    std::string_view section;
    // Starts true so that entries above the first header are looked up, with an empty section
    // name, instead of being skipped silently.
    bool sectionKnown = true;
    forEachLine(text, [&](int number, std::string_view raw) {
        const Line line = classify(raw);
        switch (line.kind) {
        case Line::Blank:
        case Line::Comment:
            break;
        case Line::Bad:
            problem(number, "not a `key = value` line: " + quoted(trim(raw)) + "; ignored");
            break;
        case Line::Section:
            section = line.section;
            sectionKnown = knownSection(section);
            if (!sectionKnown)
                problem(number, "unknown section " + quoted(section) + "; its keys are ignored");
            break;
        case Line::Entry: {
            if (!sectionKnown) break; // reported once, at the section
            const SettingKey* key = findKey(section, line.key);
            if (!key) {
                problem(number, "unknown key " + quoted(line.key) + "; ignored");
            } else if (!key->read(read.values, line.value)) {
                problem(number, "bad value " + quoted(line.value) + " for " + key->name +
                                    " (expected " + key->expected + "); the default is used");
            }
            break;
        }
        }
    });
    if (problems > kMessagesPerFile)
        read.messages.push_back(std::string(fileName) + ": " +
                                std::to_string(problems - kMessagesPerFile) +
                                " more lines not understood");
    return read;
}

std::string settingsText(std::string_view existing, const Settings& settings) {
    std::string out;
    if (existing.starts_with(kByteOrderMark)) {
        out = kByteOrderMark;
        existing.remove_prefix(kByteOrderMark.size());
    }
    // Also the case for a file holding nothing but the byte order mark, which is kept.
    if (existing.empty()) return out + newSettingsText(settings);

    // Each line kept or its value replaced, ended as the file's lines are.
    // Where a section ends (at the next header, or the end of the file), the
    // keys it lacks are added there; sections the file lacks follow at the
    // end, in the table's order.
    const std::span<const SettingKey> keys = settingKeys();
    const std::string_view lineEnd = lineEndingOf(existing);
    // One flag per table row, set once the key stands somewhere in the output; addMissing skips
    // those rows.
    std::vector<bool> written(keys.size(), false);
    auto addMissing = [&](std::string_view wanted, bool withHeader) {
        bool first = true;
        for (size_t k = 0; k < keys.size(); ++k) {
            if (written[k] || wanted != keys[k].section) continue;
            // The header waits for the first key really missing, so a section with nothing to add
            // gets none.
            if (first && withHeader) {
                out += lineEnd;
                out += '[';
                out += wanted;
                out += ']';
                out += lineEnd;
            }
            out += commentedEntry(keys[k], settings, lineEnd);
            written[k] = true;
            first = false;
        }
    };
    auto markSection = [&](std::string_view done) {
        for (size_t k = 0; k < keys.size(); ++k)
            if (done == keys[k].section) written[k] = true;
    };
    std::string_view current;
    forEachLine(existing, [&](int, std::string_view raw) {
        // The '\r' goes because lineEnd is appended below. A file with mixed endings thus comes
        // out with its first line's ending throughout, and a last line without one gains it.
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        const Line line = classify(raw);
        if (line.kind == Line::Section) {
            // Must run before `current` changes and before the header itself is appended, or the
            // added keys would land in the next section.
            addMissing(current, false);
            markSection(current);
            current = line.section;
        }
        std::string kept(raw);
        if (line.kind == Line::Entry) {
            // Does not ask whether the key was already written: if it occurs twice, both lines get
            // the new value, so it does not matter which one a reader goes by.
            for (size_t k = 0; k < keys.size(); ++k) {
                if (current == keys[k].section && line.key == keys[k].name) {
                    kept = entryLine(keys[k], settings);
                    written[k] = true;
                }
            }
        }
        out += kept;
        out += lineEnd;
    });
    addMissing(current, false);
    markSection(current);
    // The first missing key of a section brings in all its others, so the later rows of that
    // section find nothing left to add.
    for (const SettingKey& key : keys)
        addMissing(key.section, true);
    return out;
}

std::string settingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored as if unset. "/cfg" and "/cfg/" both lead to
    // "/cfg/kestro-blast/settings.ini".
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + (std::string(xdg).back() == '/' ? "" : "/") +
               "kestro-blast/settings.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + (std::string(home).back() == '/' ? "" : "/") +
               ".config/kestro-blast/settings.ini";
    // With no usable folder the path is empty: loadSettings then returns the defaults and
    // saveSettings returns false without a message.
    return std::string();
}

SettingsRead loadSettings(const std::string& path) {
    if (path.empty()) return SettingsRead();
    std::string text;
    SettingsRead failure;
    bool missing = false;
    // A missing file yields defaults without a message; any other failure carries its reason.
    if (!readSettingsFile(path, text, failure, missing)) return missing ? SettingsRead() : failure;
    return parseSettings(text, path);
}

bool saveSettings(const std::string& path, const Settings& settings, std::string* problem) {
    if (path.empty()) return false;
    std::string existing;
    SettingsRead failure;
    bool missing = false;
    // Read afresh, not remembered from the start, so that lines edited while the game ran are
    // kept.
    if (!readSettingsFile(path, existing, failure, missing)) {
        if (!missing) return false;
        existing.clear();
    } else if (!parseSettings(existing, path).understood) {
        // A file with even one line not understood is left as it is, so a typing mistake is never
        // overwritten. `problem` stays unset here.
        return false;
    }
    // What is written, the next start must read: once refused, the file
    // would never be written again.
    const std::string text = settingsText(existing, settings);
    auto refuse = [&](const std::string& why) {
        if (problem)
            *problem = path + ": not written: " + why + "; the changes last until the game quits";
        return false;
    };
    if (text.size() > kLargestFile)
        return refuse("with this run's changes it would be larger than the 64 KiB the game reads");
    if (!parseSettings(text, path).understood)
        return refuse("it would hold a value the game does not read");
    const size_t slash = path.rfind('/');
    // A folder or file that cannot be written: named with the reason.
    FileError error;
    // Takes `error` by reference, so it reports what the failing call below has put there.
    // Returning false lets it end the `||` in the last line.
    auto failed = [&] {
        if (problem) *problem = "cannot save the settings to " + path + ": " + error.text(path);
        return false;
    };
    if (slash == std::string::npos) return false;
    // Comes before the write, since a first save may find no folder. The slash stays on the path
    // passed.
    if (!makeFolders(path.substr(0, slash + 1), &error)) return failed();
    // The link is followed first because renaming a new file over a symbolic link would replace
    // the link, not the file it points to.
    return replaceFileAtomically(followSymbolicLinks(path), text, &error) || failed();
}
