#pragma once

// Runs one converting program on a document from outside: as an argument list (never through a
// shell), in its own process group so that nothing it starts outlives it, with a clean
// environment whose home and temporary folder are the conversion's own folder, with a cap on the
// size of every file it writes and within a deadline. Where the system allows it, the program
// runs in a bubblewrap sandbox: no network, and of the file system only the system's programs and
// libraries (/usr), its fonts and office settings, and the conversion's folder; a document that
// links to a local file (an image, a frame) finds nothing of the server's data or secrets. Where
// only that is possible, it runs at least without network (a namespace of its own).

#include <QString>
#include <QStringList>
#include <chrono>

namespace tavrin::convert {

struct ToolRun {
    enum class Outcome { Finished, TimedOut, FailedToStart };
    Outcome outcome = Outcome::FailedToStart;
    int exitCode = -1;
    // The end of what the program wrote to its output channels, for the service's log.
    QString output;

    bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

class ToolRunner {
public:
    enum class Isolation { None, Network, Sandbox };

    // maxFileBytes: the largest file the program may write (a larger write fails it).
    ToolRunner(Isolation isolation, qint64 maxFileBytes);

    // The strongest isolation that works here: a sandbox (bwrap), a network namespace (unshare
    // with a user namespace), or none. Both need no privilege where the kernel allows
    // unprivileged user namespaces.
    static Isolation strongestIsolation();

    Isolation isolation() const { return m_isolation; }

    // Runs program with arguments in workDir; gives up at deadline (the whole process group is
    // killed then).
    ToolRun run(const QString &program, const QStringList &arguments, const QString &workDir,
                std::chrono::steady_clock::time_point deadline) const;

private:
    Isolation m_isolation;
    qint64 m_maxFileBytes;
};

} // namespace tavrin::convert
