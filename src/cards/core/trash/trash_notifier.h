#pragma once

// The trash: the user's trashed cards, most recently trashed first, apart from the card list.
// It does not fetch by itself; the trash page loads it on every visit and the operations patch
// it afterwards. Every failure turns it into its error state.
//
// Restoring and deleting for good act only on ids that are in the loaded list at the moment of
// the action: a selection made elsewhere (Ctrl+A on a card list) holds ids of live cards, and
// those must never reach the permanent delete.

#include "data/cards/card_list_model.h"
#include "data/late_answers.h"
#include "platform/state/provider.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class CardRepository;

class TrashNotifier : public ProviderBase {
    Q_OBJECT
    QML_NAMED_ELEMENT(Trash)
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(CardListModel *items READ items CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    // What an operation came to: done, nothing to do (no loaded id among those given), or failed
    // (the list shows the error).
    // Gone: the answer came after another user signed in (or the trash went away); it changed
    // nothing shown.
    enum class Outcome { Done, Nothing, Failed, Gone };

    // `invalidateCounts` marks the navigation counts stale after a restore.
    TrashNotifier(const CardRepository &repository, std::function<void()> invalidateCounts,
                  QObject *parent = nullptr);
    ~TrashNotifier() override;

    // The scope's instance; the scope provides it before QML loads.
    static TrashNotifier *create(QQmlEngine *, QJSEngine *);

    Status status() const noexcept { return m_status; }
    bool holdsData() const noexcept { return m_status == Ready; }
    QString errorText() const { return m_errorText; }
    const std::exception_ptr &error() const noexcept { return m_error; }
    CardListModel *items() noexcept { return &m_items; }
    int count() const { return m_items.count(); }
    // The number the side panel shows: the loaded list's size, kept while the list reloads;
    // none before the first load, after a failure and for another user.
    std::optional<int> shownCount() const noexcept { return m_shownCount; }

    // The ids of `ids`, in their order, that are cards of the loaded list; none unless it holds
    // data.
    Q_INVOKABLE QStringList trashIdsAmong(const QStringList &ids) const;
    // Every card of the loaded list in list order; none unless it holds data.
    Q_INVOKABLE QStringList allIds() const;

    QCoro::Task<> loadTrashAsync();
    Q_INVOKABLE void loadTrash();
    QCoro::Task<Outcome> restoreTrashedCardsAsync(QStringList ids);
    QCoro::Task<Outcome> deleteTrashedCardsAsync(QStringList ids);
    QCoro::Task<Outcome> purgeTrashAsync();

    // Back to loading with no list (another user signed in).
    void invalidate() override;

signals:
    void statusChanged();
    void countChanged();
    // The side panel's number changed.
    void shownCountChanged();

protected:
    void dispose() override {}

private:
    enum class TrashWrite { Restore, Delete };
    QCoro::Task<Outcome> writeTrashedCards(QStringList ids, TrashWrite write);
    // Awaits a write to the trash: Done, or Failed with the error shown (while this is here).
    // `done`, when given, holds the ids written and becomes the ones the backend did change.
    QCoro::Task<Outcome> awaitWrite(QCoro::Task<> write, QStringList *done = nullptr);
    void setStatus(Status status);
    void setFailed(std::exception_ptr error);
    void setShownCount(std::optional<int> count);
    void removeIds(const QStringList &ids);

    const CardRepository &m_repository;
    std::function<void()> m_invalidateCounts;
    CardListModel m_items;
    Status m_status = Loading;
    QString m_errorText;
    std::exception_ptr m_error;
    std::optional<int> m_shownCount;
    // Loads and writes drop answers that no longer belong (a later load, another user).
    LateAnswerGuard m_answers;
};

} // namespace tavrin
