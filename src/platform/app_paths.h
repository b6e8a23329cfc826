#pragma once

#include <QString>

namespace vesko {

// Where Vesko keeps its files.
namespace AppPaths {

// Application Support: the note cache ("Vesko/Accounts/…") and the recordings ("Recordings/…").
// "<XDG data>/ai.tarnwick.app"; created on first use.
QString applicationSupport();

// The private temporary folder: files keep their names ("vesko-audio-cache",
// "vesko-audio-<uuid>.mp3") but live in a per-user folder of mode 0700 under XDG_RUNTIME_DIR (or
// the cache location), never loose in the shared /tmp. Created on first use; its mode is corrected
// when it already exists.
QString temporary();

// The private runtime folder, "<XDG_RUNTIME_DIR>/ai.tarnwick.app" (or under the cache location
// when there is no runtime folder), mode 0700: the temporary folder and the single-instance
// socket live in it. Created on first use.
QString runtime();

// Overrides both roots, for tests that must not touch the user's folders.
void setRootsForTesting(const QString &applicationSupport, const QString &temporary);

// True when `name` can be used as one component of a path: not empty, no "/" or NUL, not "." or
// "..".
bool isSafeFileName(const QString &name);

} // namespace AppPaths
} // namespace vesko
