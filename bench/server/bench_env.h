/*
 * Reads the local backend's settings file, named by TAVRIN_BACKEND_ENV, into a BenchEnv, and stops
 * the program if that file cannot be opened.
 */
#pragma once

#include <QByteArray>
#include <QFile>

// What scripts/local-backend.sh wrote into backend.env ($TAVRIN_BACKEND_ENV): the server's
// address and key, and the database's socket folder and port.
struct BenchEnv {
    QByteArray url, anonKey, pgHost, pgPort;
};

inline BenchEnv loadBenchEnv() {
    BenchEnv env;
    QFile file(qEnvironmentVariable("TAVRIN_BACKEND_ENV"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("set TAVRIN_BACKEND_ENV to the backend.env of a running local backend");
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The value is everything after the first '=', trimmed so a trailing \r goes; keys match
        // only exactly, and a key missing from the file leaves its field empty.
        const QByteArray key = line.left(line.indexOf('='));
        const QByteArray value = line.mid(key.size() + 1).trimmed();
        if (key == "TAVRIN_BACKEND_URL")
            env.url = value;
        else if (key == "TAVRIN_ANON_KEY")
            env.anonKey = value;
        else if (key == "TAVRIN_PG_HOST")
            env.pgHost = value;
        else if (key == "TAVRIN_PG_PORT")
            env.pgPort = value;
    }
    return env;
}
