#include "tool_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace tavrin::convert {

namespace {

const QString kUnshare = QStringLiteral("unshare");
const QString kBubblewrap = QStringLiteral("bwrap");
// A user namespace maps us to root inside it, which is what may create the network namespace.
const QStringList kNetworkNamespace{QStringLiteral("--map-root-user"), QStringLiteral("--net"),
                                    QStringLiteral("--")};

// bwrap's arguments up to the program: every namespace of its own (no network among them), the
// system read-only, an empty /tmp, and the conversion's folder as the only other one.
QStringList sandboxArguments(const QString &workDir) {
    QStringList arguments{QStringLiteral("--unshare-all"), QStringLiteral("--die-with-parent"),
                          QStringLiteral("--ro-bind"),     QStringLiteral("/usr"),
                          QStringLiteral("/usr"),          QStringLiteral("--proc"),
                          QStringLiteral("/proc"),         QStringLiteral("--dev"),
                          QStringLiteral("/dev"),          QStringLiteral("--tmpfs"),
                          QStringLiteral("/tmp")};
    // Merged /usr: the top-level program and library folders are links into it.
    for (const char *link : {"bin", "sbin", "lib", "lib64"}) {
        if (QFileInfo(QLatin1Char('/') + QLatin1String(link)).isSymLink()) {
            arguments += {QStringLiteral("--symlink"), QStringLiteral("usr/") + QLatin1String(link),
                          QLatin1Char('/') + QLatin1String(link)};
        }
    }
    for (const char *shared : {"/etc/fonts", "/etc/libreoffice", "/etc/alternatives", "/etc/ld.so.cache"}) {
        arguments += {QStringLiteral("--ro-bind-try"), QLatin1String(shared), QLatin1String(shared)};
    }
    arguments += {QStringLiteral("--bind"),  workDir, workDir,
                  QStringLiteral("--chdir"), workDir, QStringLiteral("--")};
    return arguments;
}

bool runsTrue(const QString &program, const QStringList &arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        return false;
    }
    QProcess probe;
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(program, arguments + QStringList{QStringLiteral("true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

constexpr qint64 kKeptOutput = 4096;

QProcessEnvironment toolEnvironment(const QString &workDir) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), workDir);
    environment.insert(QStringLiteral("TMPDIR"), workDir);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

void killGroup(qint64 leader) {
    if (leader > 0) {
        ::kill(-pid_t(leader), SIGKILL);
    }
}

} // namespace

ToolRunner::ToolRunner(Isolation isolation, qint64 maxFileBytes)
    : m_isolation(isolation)
    , m_maxFileBytes(maxFileBytes) {}

ToolRunner::Isolation ToolRunner::strongestIsolation() {
    if (runsTrue(kBubblewrap, sandboxArguments(QDir::tempPath()))) {
        return Isolation::Sandbox;
    }
    return runsTrue(kUnshare, kNetworkNamespace) ? Isolation::Network : Isolation::None;
}

ToolRun ToolRunner::run(const QString &program, const QStringList &arguments, const QString &workDir,
                        std::chrono::steady_clock::time_point deadline) const {
    ToolRun result;
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(toolEnvironment(workDir));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString logPath = workDir + QStringLiteral("/.tool-output");
    process.setStandardOutputFile(logPath, QIODevice::Truncate);
    const rlim_t fileLimit = rlim_t(m_maxFileBytes);
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([fileLimit] {
        ::setsid();
        const rlimit files{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &files);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    switch (m_isolation) {
    case Isolation::Sandbox:
        process.start(kBubblewrap, sandboxArguments(workDir) + QStringList{program} + arguments);
        break;
    case Isolation::Network:
        process.start(kUnshare, kNetworkNamespace + QStringList{program} + arguments);
        break;
    case Isolation::None:
        process.start(program, arguments);
        break;
    }
    if (!process.waitForStarted(10000)) {
        result.output = process.errorString();
        return result;
    }
    // The program leads its own process group (setsid above).
    const qint64 leader = process.processId();
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const bool finished = left.count() > 0 && process.waitForFinished(int(left.count()));
    // Helpers the program started may still run (office suites start a second process).
    killGroup(leader);
    if (!finished) {
        process.waitForFinished(5000);
        result.outcome = ToolRun::Outcome::TimedOut;
    } else {
        result.outcome = ToolRun::Outcome::Finished;
        // Killed by a signal (a file over the cap, a crash) counts as a failure.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly)) {
        log.seek(std::max<qint64>(0, log.size() - kKeptOutput));
        result.output = QString::fromUtf8(log.readAll());
    }
    log.remove();
    return result;
}

} // namespace tavrin::convert
