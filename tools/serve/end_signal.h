// The session's end by signal: SIGINT and SIGTERM (on Windows Ctrl+C, Ctrl+Break,
// the console closed, signing out, shutting down) end the session as its input's
// end does, with every request cancelled, then the process.
#pragma once

namespace zek::serve {

class Session;

// Before any other thread starts (they inherit the blocked signals on POSIX).
void InstallEndSignals();
// The session a signal ends; null: none (the signal then ends the process at once
// with exit 1, nothing held).
void SetSignalledSession(Session* session);

}  // namespace zek::serve
