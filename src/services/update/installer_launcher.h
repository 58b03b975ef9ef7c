#pragma once

// Hands a downloaded installer to the system. Injected so that tests never start anything.

#include <QString>
#include <QStringList>
#include <functional>

namespace tavrin {

struct InstallerCommand {
    QString program;
    QStringList arguments;

    bool operator==(const InstallerCommand &) const = default;
};

// Windows: the installer itself, silent. Elsewhere the file is a package for the system's package
// installer: through pkexec and apt-get when pkexec is there (`pkexecPath`), else the desktop's
// file opener, which hands packages to its software installer.
InstallerCommand installerCommand(const QString &path, bool windows, const QString &pkexecPath);

// Starts a program detached; true when it started.
using ProcessLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
ProcessLauncher systemProcessLauncher();

// The command for this machine.
InstallerCommand installerCommandForThisSystem(const QString &path);

} // namespace tavrin
