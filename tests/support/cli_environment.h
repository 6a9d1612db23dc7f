#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace tolvera::test {

// The environment a tolvera-cli child runs in: this machine's, with its home, data and
// config folders under `home`, so that no test touches the real user's history.
inline QProcessEnvironment cliEnvironment(const QString &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"home", "data", "config"})
        QDir().mkpath(home + "/" + folder);
    environment.insert("HOME", home + "/home");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    return environment;
}

} // namespace tolvera::test
