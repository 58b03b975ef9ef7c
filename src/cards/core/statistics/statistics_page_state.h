#pragma once

// The state of the statistics screen ("/stats"): the figures are computed afresh on every visit,
// right after the page is built, and dropped with the page.

#include "cards/core/statistics/card_statistics.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavrin {

class StatisticsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int links READ links NOTIFY changed)
    Q_PROPERTY(int notes READ notes NOTIFY changed)
    Q_PROPERTY(int favorites READ favorites NOTIFY changed)
    Q_PROPERTY(int last30Days READ last30Days NOTIFY changed)
    // [{name, count, share}], share being the count over the first entry's count.
    Q_PROPERTY(QVariantList topDomains READ topDomains NOTIFY changed)
    Q_PROPERTY(QVariantList topTags READ topTags NOTIFY changed)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    using Clock = std::function<DateTime()>;

    // The backend client from the provider scope; without one the page shows its error.
    explicit StatisticsPageState(QObject *parent = nullptr);
    StatisticsPageState(BackendClient *backend, Clock clock, QObject *parent = nullptr);

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    int total() const noexcept { return m_figures.total; }
    int links() const noexcept { return m_figures.links; }
    int notes() const noexcept { return m_figures.notes; }
    int favorites() const noexcept { return m_figures.favorites; }
    int last30Days() const noexcept { return m_figures.last30Days; }
    QVariantList topDomains() const { return entriesForView(m_figures.topDomains); }
    QVariantList topTags() const { return entriesForView(m_figures.topTags); }
    const CardStatistics &figures() const noexcept { return m_figures; }

    Q_INVOKABLE void load();

    void classBegin() override {}
    void componentComplete() override;

    static QVariantList entriesForView(const std::vector<StatisticsEntry> &entries);

signals:
    void changed();

private:
    QCoro::Task<> loadAsync();

    QPointer<BackendClient> m_backend;
    Clock m_clock;
    Status m_status = Loading;
    QString m_errorText;
    CardStatistics m_figures;
    quint64 m_generation = 0;
};

} // namespace tavrin
