#pragma once

// Runs one converting program on a document from outside: as an argument list (never through a
// shell), in its own process group so that nothing it starts outlives it, with a clean
// environment whose home and temporary folder are the conversion's own folder, with a cap on the
// size of every file it writes, within a deadline, and, where the system allows it, in a network
// namespace of its own with no network at all.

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
    // maxFileBytes: the largest file the program may write (a larger write fails it).
    ToolRunner(bool isolateNetwork, qint64 maxFileBytes);

    // Whether programs can be put into a network namespace of their own here (unshare(1) with a
    // user namespace: it needs no privilege where the kernel allows unprivileged namespaces).
    static bool networkIsolationAvailable();

    bool isolatesNetwork() const { return m_isolateNetwork; }

    // Runs program with arguments in workDir; gives up at deadline (the whole process group is
    // killed then).
    ToolRun run(const QString &program, const QStringList &arguments, const QString &workDir,
                std::chrono::steady_clock::time_point deadline) const;

private:
    bool m_isolateNetwork;
    qint64 m_maxFileBytes;
};

} // namespace tavrin::convert
