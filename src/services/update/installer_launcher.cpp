/*
 * Picks how a downloaded installer is started and starts it without waiting for it. Windows runs
 * the installer silently with its own switches. Other systems pass the package to apt-get through
 * pkexec when pkexec is found on the PATH, and otherwise to xdg-open. The platform case is fixed
 * at compile time.
 */
#include "services/update/installer_launcher.h"

#include <QProcess>
#include <QStandardPaths>

namespace tavrin {

InstallerCommand installerCommand(const QString &path, bool windows, const QString &pkexecPath) {
    if (windows) {
        return {path,
                {QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                 QStringLiteral("/NORESTART")}};
    }
    if (!pkexecPath.isEmpty()) {
        return {pkexecPath,
                {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"), path}};
    }
    return {QStringLiteral("xdg-open"), {path}};
}

ProcessLauncher systemProcessLauncher() {
    return [](const QString &program, const QStringList &arguments) {
        // The result only reports whether the program started; its exit status is never seen.
        return QProcess::startDetached(program, arguments);
    };
}

InstallerCommand installerCommandForThisSystem(const QString &path) {
#ifdef Q_OS_WIN
    return installerCommand(path, true, {});
#else
    return installerCommand(path, false, QStandardPaths::findExecutable(QStringLiteral("pkexec")));
#endif
}

} // namespace tavrin
