#pragma once
// The server's temporary files (bodies being received, files being processed, answers on
// their way out) live in one folder per process, inside a folder that only this user
// owns. A process that was killed leaves its folder behind; the next start removes every
// folder whose process is gone (each holds a lock on its own while it lives).

#include <QString>

// Creates this process's folder under the system's temporary folder ($TMPDIR), removes
// what dead processes left, and points $TMPDIR at the new folder so that every temporary
// file of the process lands in it. Call before any thread starts. Returns the folder, or
// an empty string with the reason in erro.
QString PrepararPastaTemporaria(QString &erro);
