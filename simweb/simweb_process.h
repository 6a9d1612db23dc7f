#pragma once

#include "queries/endpoints.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace fakeweb {

// Starts the simulated web's own process (tolvera_simweb, see simweb_server.cpp),
// points every endpoint of this process at it and returns the audited sample
// site's address; empty when it did not come up. The process serves until its
// standard input closes (closeWriteChannel) or it is killed.
inline QString startSimulatedWebProcess(QProcess &server, const QString &program,
                                        const QStringList &arguments) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(program, arguments);
    QString site;
    while (server.waitForReadyRead(10'000) || server.canReadLine()) {
        while (server.canReadLine()) {
            const QStringList words = QString::fromUtf8(server.readLine()).trimmed().split(' ');
            if (words[0] == QLatin1String("endpoint") && words.size() == 3)
                tolvera::setEndpoint(static_cast<tolvera::Endpoint>(words[1].toInt()), words[2]);
            else if (words[0] == QLatin1String("site") && words.size() == 2)
                site = words[1];
            else if (words[0] == QLatin1String("ready"))
                return site;
        }
    }
    return {};
}

// Every endpoint of this process that asks over http (those the simulated web
// serves) as tolvera-cli's arguments: "--endpoint EP_BAIDU=http://127.0.0.1:PORT" ...
inline QStringList endpointArguments() {
    QStringList arguments;
    for (int i = 0; i < tolvera::kEndpointCount; ++i) {
        const auto which = static_cast<tolvera::Endpoint>(i);
        if (tolvera::endpoint(which).startsWith(QLatin1String("http")))
            arguments << QStringLiteral("--endpoint")
                      << tolvera::endpointName(which) + QLatin1Char('=') + tolvera::endpoint(which);
    }
    return arguments;
}

} // namespace fakeweb
