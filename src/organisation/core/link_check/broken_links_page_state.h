#pragma once

// The broken-links page ("/broken-links"): the cards the backend finds broken in the chosen check
// mode, read afresh on every visit, after a check run, after a mode change and after a card of
// the list went to the trash; the run itself belongs to the application (LinkCheckRun).

#include "organisation/core/link_check/link_check_run.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavrin {

class CardListModel;
class CardListNotifier;
class SnackBarController;

// The badge of a card's stored status: "—" when none, "нет ответа" for 0, else the number.
QString linkStatusBadge(const QVariant &status);

class BrokenLinksPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(LinkCheckRun *run READ run CONSTANT)
    // The segment of the mode: 0 "standard", 1 "strict", 2 "basic".
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY modeIndexChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)

public:
    enum Status { Loading, Ready, Empty, Error };
    Q_ENUM(Status)

    explicit BrokenLinksPageState(QObject *parent = nullptr);
    ~BrokenLinksPageState() override;

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    QAbstractItemModel *cards() const;
    LinkCheckRun *run() const { return m_run; }
    int modeIndex() const;
    QString progressText() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void setModeIndex(int index);
    Q_INVOKABLE void startCheck();
    Q_INVOKABLE QString badgeText(const QVariant &status) const { return linkStatusBadge(status); }
    // "Открыть в браузере": web addresses only.
    Q_INVOKABLE void openLink(const QString &url);
    // "В корзину", without asking (the trash gives it back); the list is read again after it.
    Q_INVOKABLE void moveToTrash(const QString &id);
    // "Сохранённая копия" only for a card with a cache time.
    Q_INVOKABLE bool hasSavedCopy(int row) const;
    // What the saved-copy page needs of the card at `row`.
    Q_INVOKABLE QVariantMap savedCopyCard(int row) const;

    void classBegin() override {}
    void componentComplete() override;

    QCoro::Task<> reloadAsync();

signals:
    void statusChanged();
    void modeIndexChanged();
    void progressTextChanged();

private:
    QCoro::Task<> moveToTrashAsync(QString id);
    void setStatus(Status status, QString errorText = {});

    QPointer<LinkCheckRun> m_run;
    QPointer<CardListNotifier> m_cardList;
    QPointer<SnackBarController> m_snackBars;
    std::unique_ptr<CardListModel> m_cards;
    Status m_status = Loading;
    QString m_errorText;
    quint64 m_generation = 0;
};

} // namespace tavrin
