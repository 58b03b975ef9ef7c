#pragma once

// The duplicates page ("/duplicates"): groups of the user's own live cards that share an address,
// as the backend finds them, read afresh on every visit and after every trash action. Of each
// group the first card (the oldest) stays; the others go to the trash, which gives them back.

#include "data/cards/card_repository.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CardListNotifier;
class LinkCheckRun;
class SnackBarController;

// The cards of the groups that go to the trash: every id but the first of each group.
int duplicatesToTrash(const std::vector<DuplicateGroup> &groups);

class DuplicateGroupModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the duplicates page")

public:
    enum Role { UrlRole = Qt::UserRole + 1, SizeRole, ExtraRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<DuplicateGroup> &groups() const noexcept { return m_groups; }
    void setGroups(std::vector<DuplicateGroup> groups);

private:
    std::vector<DuplicateGroup> m_groups;
};

class DuplicatesPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(DuplicateGroupModel *groups READ groups CONSTANT)
    // The cards "Убрать все дубли" moves to the trash.
    Q_PROPERTY(int trashCount READ trashCount NOTIFY statusChanged)
    // A trash action is under way; the buttons wait for it.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum Status { Loading, Ready, Empty, Error };
    Q_ENUM(Status)

    explicit DuplicatesPageState(QObject *parent = nullptr);
    ~DuplicatesPageState() override;

    Status status() const noexcept { return m_status; }
    QString errorText() const { return m_errorText; }
    DuplicateGroupModel *groups() { return &m_groups; }
    int trashCount() const { return duplicatesToTrash(m_groups.groups()); }
    bool busy() const noexcept { return m_busy; }

    Q_INVOKABLE void reload();
    // "Убрать" of one group.
    Q_INVOKABLE void trashGroup(int row);
    // After the user confirmed "Убрать все дубли": one request per group, in list order.
    Q_INVOKABLE void trashAll();
    Q_INVOKABLE QString trashAllQuestion() const;

    void classBegin() override {}
    void componentComplete() override;

    QCoro::Task<> reloadAsync();
    QCoro::Task<> trashAsync(std::vector<DuplicateGroup> groups);

signals:
    void statusChanged();
    void busyChanged();

private:
    void setStatus(Status status, QString errorText = {});
    void setBusy(bool busy);

    QPointer<LinkCheckRun> m_run;
    QPointer<CardListNotifier> m_cardList;
    QPointer<SnackBarController> m_snackBars;
    DuplicateGroupModel m_groups;
    Status m_status = Loading;
    QString m_errorText;
    quint64 m_generation = 0;
    bool m_busy = false;
};

} // namespace tavrin
