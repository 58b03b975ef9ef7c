/*
 * Backs the QML collection edit dialog. In the constructor it calls acquire on the collection list
 * notifier, in the destructor release, and it rebuilds the parent options whenever the list
 * changes. setCollectionId picks the collection and fills the form once. If the list has not
 * loaded it yet, rebuildOptions fills the form when the collection appears. saveAsync validates
 * the form through collectionFromForm, sends a create or an update through the notifier, and ends
 * with saved() or an error text, while checking after the await that the dialog still exists.
 */
#include "organisation/core/collection_edit_dialog_state.h"

#include "common/describe_error.h"
#include "data/auth/auth_state_provider.h"
#include "data/collections/collection_list_notifier.h"
#include "data/repository_error.h"
#include "organisation/core/collection_tree.h"
#include "platform/state/provider_scope.h"

#include <QVariantMap>

namespace tavrin {

namespace {

// This returns null when there is no scope or no notifier; saveAsync then refuses to save.
CollectionListNotifier *scopeCollections() {
    ProviderScope *scope = ProviderScope::current();
    return scope ? scope->get<CollectionListNotifier>() : nullptr;
}

CurrentUserProvider *scopeUser() {
    ProviderScope *scope = ProviderScope::current();
    return scope ? scope->get<CurrentUserProvider>() : nullptr;
}

} // namespace

CollectionEditDialogState::CollectionEditDialogState(QObject *parent)
    : CollectionEditDialogState(scopeCollections(), scopeUser(), parent) {}

CollectionEditDialogState::CollectionEditDialogState(CollectionListNotifier *collections,
                                                     CurrentUserProvider *user, QObject *parent)
    : QObject(parent)
    , m_collections(collections)
    , m_user(user) {
    if (m_collections) {
        m_collections->acquire();
        // The connection is made before value() is called, so a change of the list after this
        // point rebuilds the options.
        connect(m_collections, &ProviderBase::changed, this, &CollectionEditDialogState::rebuildOptions);
        m_collections->value();
    }
    // This also runs without a list, so m_options is set from the start.
    rebuildOptions();
}

CollectionEditDialogState::~CollectionEditDialogState() {
    if (m_collections) {
        m_collections->release();
    }
}

void CollectionEditDialogState::setCollectionId(const QString &id) {
    // The same id returns early only for a new collection or an already found one. The same id
    // while m_editing is still empty runs again and retries the lookup.
    if (id == m_collectionId && (id.isEmpty() || m_editing)) {
        return;
    }
    m_collectionId = id;
    // find can come back empty while the list is loading. isNew is then false but m_editing is
    // empty, and saveAsync refuses until rebuildOptions finds the collection.
    m_editing = id.isEmpty() || !m_collections ? std::nullopt : m_collections->find(id.toStdString());
    // The values are taken once; later changes of the list do not overwrite what is typed.
    m_form = collectionFormFor(m_editing);
    emit collectionChanged();
    emit formChanged();
    rebuildOptions();
}

QString CollectionEditDialogState::title() const {
    return isNew() ? QStringLiteral("Новая коллекция") : QStringLiteral("Изменить коллекцию");
}

QString CollectionEditDialogState::saveLabel() const {
    return isNew() ? QStringLiteral("Создать") : QStringLiteral("Сохранить");
}

void CollectionEditDialogState::setName(const QString &value) {
    if (value != m_form.name) {
        m_form.name = value;
        emit formChanged();
    }
}

void CollectionEditDialogState::setDescription(const QString &value) {
    if (value != m_form.description) {
        m_form.description = value;
        emit formChanged();
    }
}

void CollectionEditDialogState::setIconName(const QString &value) {
    if (value != m_form.icon) {
        m_form.icon = value;
        emit formChanged();
    }
}

void CollectionEditDialogState::setColorText(const QString &value) {
    if (value != m_form.color) {
        m_form.color = value;
        emit formChanged();
    }
}

void CollectionEditDialogState::setParentId(const QString &value) {
    // An empty string means no parent, which matches the "Нет" entry whose id is "".
    const std::optional<QString> parent = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    if (parent != m_form.parentId) {
        m_form.parentId = parent;
        emit formChanged();
        // parentIndex and the extra entry in parentOptionList both depend on parentId, so the
        // options are announced as changed too.
        emit parentOptionsChanged();
    }
}

void CollectionEditDialogState::rebuildOptions() {
    // This fills the form at most once: after m_editing is set, later list changes never overwrite
    // what was typed.
    if (!m_editing && !m_collectionId.isEmpty() && m_collections) {
        // Opened while the list was being read: the collection's values arrive with it.
        m_editing = m_collections->find(m_collectionId.toStdString());
        if (m_editing) {
            m_form = collectionFormFor(m_editing);
            emit collectionChanged();
            emit formChanged();
        }
    }
    const std::vector<Collection> *list = nullptr;
    if (m_collections) {
        const CollectionListNotifier::Value &value = m_collections->peek();
        // While the list is loading or has failed, parentOptions receives a null list.
        if (!value.isLoading() && !value.hasError()) {
            list = value.valueOrNull();
        }
    }
    m_options = parentOptions(list, m_editing, m_user ? m_user->userId() : QString());
    emit parentOptionsChanged();
}

QVariantList CollectionEditDialogState::parentOptionList() const {
    QVariantList options;
    // "Нет" always comes first, so m_options[i] is entry i+1, which is the numbering parentIndex
    // uses.
    options.append(QVariantMap{{QStringLiteral("id"), QString()},
                               {QStringLiteral("name"), QStringLiteral("Нет")},
                               {QStringLiteral("icon"), QString()},
                               {QStringLiteral("color"), QString()}});
    for (const ParentOption &option : m_options) {
        options.append(QVariantMap{{QStringLiteral("id"), option.id},
                                   {QStringLiteral("name"), option.name},
                                   {QStringLiteral("icon"), collectionIconByName(option.icon)},
                                   {QStringLiteral("color"), displayColorText(option.color)}});
    }
    // A parent the list does not offer (not loaded yet, or no longer there) is still shown, so
    // that saving without touching the picker keeps it.
    if (m_form.parentId && parentIndex() < 0) {
        options.append(QVariantMap{{QStringLiteral("id"), *m_form.parentId},
                                   {QStringLiteral("name"), QStringLiteral("Текущая коллекция")},
                                   {QStringLiteral("icon"), collectionIconByName(QString())},
                                   {QStringLiteral("color"), QString()}});
    }
    return options;
}

int CollectionEditDialogState::parentIndex() const {
    if (!m_form.parentId) {
        return 0;
    }
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].id == *m_form.parentId) {
            // This adds 1 for the "Нет" entry. Example: a parent matching m_options[2] gives index
            // 3.
            return static_cast<int>(i) + 1;
        }
    }
    return -1;
}

QString CollectionEditDialogState::glyphFor(const QString &iconName) const {
    return collectionIconByName(iconName);
}

void CollectionEditDialogState::save() {
    // The returned task is not kept; QML learns the outcome through saved() and errorText.
    saveAsync();
}

QCoro::Task<bool> CollectionEditDialogState::saveAsync() {
    // A save already running, or no collection list, makes this call do nothing.
    if (m_saving || !m_collections) {
        co_return false;
    }
    // A dialog opened for a collection the list has not delivered yet saves nothing.
    if (!isNew() && !m_editing) {
        co_return false;
    }
    const std::optional<Collection> result =
        collectionFromForm(m_form, m_editing, m_user ? m_user->userId() : QString(), DateTime::nowLocal());
    // A form that collectionFromForm rejects ends here without setting errorText.
    if (!result) {
        co_return false;
    }
    // creating is taken before the await, so the branch taken and the error wording agree even if
    // collectionId changes while the save runs.
    const bool creating = isNew();
    m_saving = true;
    m_errorText.clear();
    emit savingChanged();
    // Both pointers are QPointers because the dialog or the notifier may be destroyed while the
    // coroutine is suspended; self is checked after the await.
    QPointer<CollectionEditDialogState> self(this);
    QPointer<CollectionListNotifier> collections = m_collections;
    std::optional<Collection> stored;
    // The failure is kept as an exception_ptr so that the message is built only after checking
    // that the dialog still exists.
    std::exception_ptr failure;
    try {
        if (creating) {
            Collection row = co_await collections->createCollectionOrThrow(*result);
            stored = std::move(row);
        } else {
            Collection row = co_await collections->updateCollectionOrThrow(*result);
            stored = std::move(row);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        // The dialog is gone, so no member is touched; the result only says whether the backend
        // stored the collection.
        co_return stored.has_value();
    }
    m_saving = false;
    if (failure) {
        const QString sentence =
            describeError(failure, creating ? QStringLiteral("Не удалось создать коллекцию.")
                                            : QStringLiteral("Не удалось сохранить коллекцию."));
        const QString detail = QString::fromStdString(tavrin::errorText(failure));
        // Example: an empty detail, or one equal to the sentence, gives just "Не удалось создать
        // коллекцию."; any other detail is added on a second line.
        m_errorText =
            detail.isEmpty() || detail == sentence ? sentence : sentence + QLatin1Char('\n') + detail;
        emit savingChanged();
        co_return false;
    }
    emit savingChanged();
    // stored always holds a value here, because both branches either set it or set failure.
    emit saved(QString::fromStdString(stored->id));
    co_return true;
}

} // namespace tavrin
