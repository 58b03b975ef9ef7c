#pragma once

// The public collection page ("/public/:slug"): a published collection and its cards, read once
// when the page gets its slug, for anyone, signed in or not. Opening a card hands its link to the
// browser; the link came from another user, so only web and mail links are opened.

#include "common/launch_url.h"
#include "models/public_collection.h"
#include "organisation/sharing/record_read.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionRepository;
class SnackBarController;

class PublicCollectionPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString colorText READ colorText NOTIFY stateChanged)
    Q_PROPERTY(QString description READ description NOTIFY stateChanged)
    // "Публичная коллекция · N закладок".
    Q_PROPERTY(QString countLine READ countLine NOTIFY stateChanged)
    // [{id, title, url, domain, subtitle, coverImageUrl, faviconUrl, type, createdText}]
    Q_PROPERTY(QVariantList cards READ cards NOTIFY stateChanged)

public:
    enum Status {
        Loading = static_cast<int>(RecordStatus::Loading),
        Failed = static_cast<int>(RecordStatus::Failed),
        NotFound = static_cast<int>(RecordStatus::NotFound),
        Found = static_cast<int>(RecordStatus::Found),
    };
    Q_ENUM(Status)

    struct Sources {
        const CollectionRepository *repository = nullptr;
        SnackBarController *snackBars = nullptr;
        UrlOpener opener;
    };

    explicit PublicCollectionPageState(QObject *parent = nullptr);
    PublicCollectionPageState(Sources sources, QObject *parent = nullptr);

    QString slug() const { return m_slug.value; }
    // The first slug starts the load; the page keeps it.
    void setSlug(const QString &slug);
    Status status() const noexcept { return static_cast<Status>(m_read.status); }
    QString errorText() const { return m_read.errorText; }
    QString name() const;
    QString colorText() const;
    QString description() const;
    QString countLine() const;
    QVariantList cards() const;

    Q_INVOKABLE void openCard(const QString &url);
    // Whether the link was opened; anything but an http, https or mailto link is refused and
    // reported as "Не удалось открыть ссылку".
    QCoro::Task<bool> openCardAsync(QString url);
    QCoro::Task<> loadAsync();

signals:
    void slugChanged();
    void stateChanged();

private:
    Sources m_sources;
    RecordKey m_slug;
    RecordRead<PublicCollection> m_read;
};

// "Публичная коллекция · <n> закладок" (the same word for every number).
QString publicCountLine(std::size_t count);

} // namespace tavrin
