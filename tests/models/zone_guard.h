#pragma once

#include <QByteArray>
#include <ctime>

// Local date-times depend on the machine's zone. Tests pin it with POSIX TZ rules, which need no
// zone database, and restore the previous value afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char *zone)
        : m_previous(qgetenv("TZ"))
        , m_hadPrevious(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard() {
        if (m_hadPrevious) {
            qputenv("TZ", m_previous);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ZoneGuard(const ZoneGuard &) = delete;
    ZoneGuard &operator=(const ZoneGuard &) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

inline constexpr const char *kMoscow = "MSK-3";
inline constexpr const char *kNewYork = "EST5EDT,M3.2.0,M11.1.0";
