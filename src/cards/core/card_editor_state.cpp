/*
 * Backs the card editor view as a QML object. It holds the current CardEditorForm and reloads it
 * when cardId or cardJson changes after componentComplete. Each setter changes a copy of the form
 * and passes it to setForm, which emits formChanged only on a real change. Providers come from
 * ProviderScope::current() at construction: the card list saves, the snack bars show messages, the
 * edit-rights provider filters collections, and tag usage feeds the suggestions. Fetching and
 * saving are coroutines guarded by m_fetching and m_saving. After awaiting, they check a QPointer
 * to the editor, and at most points m_open, before touching the form.
 */
#include "cards/core/card_editor_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_list_notifier.h"
#include "data/collections/collection_repository.h"
#include "data/data_providers.h"
#include "data/sharing/sharing_providers.h"
#include "data/tags/tag_usage_notifier.h"
#include "platform/state/provider_scope.h"

#include <QCoro/QCoroSignal>

namespace tavrin {

namespace {

constexpr auto kNoCollectionLabel = u"Без коллекции";

} // namespace

CardEditorState::CardEditorState(QObject *parent)
    : QObject(parent) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_list = scope->get<CardListNotifier>();
        m_snackBars = scope->get<SnackBarController>();
        m_canEdit = scope->get<CanEditCardProvider>();
        if (m_canEdit) {
            // A role that arrives (or changes) after the fetch changes which collections are offered.
            connect(m_canEdit, &ProviderBase::changed, this, [this] {
                // Until the fetch has finished, the rows are not rebuilt here; loadCollections
                // builds them once it completes.
                if (m_collectionsStatus == CollectionsReady) {
                    rebuildCollectionRows();
                }
            });
        }
        if (const DataProviders *data = scope->get<DataProviders>()) {
            m_collections = &data->collectionRepository();
            followTagUsage(data->tagUsage());
        }
    }
}

// read runs once right away and again on every change, so tags that are already loaded appear at
// once. While the value is missing (valueOrNull is null), the known tags stay as they were.
void CardEditorState::followTagUsage(TagUsageNotifier &usage) {
    const auto read = [this, &usage] {
        const auto *tags = usage.value().valueOrNull();
        if (!tags) {
            return;
        }
        QStringList names;
        names.reserve(static_cast<qsizetype>(tags->size()));
        for (const TagUsage &tag : *tags) {
            names.append(QString::fromStdString(tag.tag));
        }
        setKnownTags(names);
    };
    connect(&usage, &ProviderBase::changed, this, read);
    read();
    if (!usage.value().hasValue()) {
        // Detached: the load catches its own failures, and the editor simply offers nothing then.
        usage.loadTagsAsync();
    }
}

CardEditorState::~CardEditorState() {
    m_open = false;
}

// Before componentComplete the id is only stored. The card is loaded once at completion, with both
// properties set, whichever one QML assigned first.
void CardEditorState::setCardId(const QString &id) {
    if (id != m_cardId) {
        m_cardId = id;
        if (m_complete) {
            loadCard();
        }
    }
}

void CardEditorState::setCardJson(const QString &json) {
    if (json != m_cardJson) {
        m_cardJson = json;
        if (m_complete) {
            loadCard();
        }
    }
}

void CardEditorState::componentComplete() {
    m_complete = true;
    loadCard();
    loadCollections();
}

// cardJson takes precedence over cardId when both are set. JSON that fails to parse or convert, or
// an id that is not in the list, leaves m_card empty, and the form becomes that of a new card.
void CardEditorState::loadCard() {
    m_card.reset();
    if (!m_cardJson.isEmpty()) {
        try {
            m_card = cardFromJson(nlohmann::ordered_json::parse(m_cardJson.toStdString()));
        } catch (const std::exception &) {
            // Not a card: the editor starts empty rather than editing half a card.
            m_card.reset();
        }
    } else if (!m_cardId.isEmpty() && m_list) {
        if (const Card *card = m_list->items()->find(m_cardId.toStdString())) {
            m_card = *card;
        }
    }
    CardEditorForm form = editorFormFor(m_card);
    // A stored card's picture and favicon are its site's, as if fetched: a link to another site
    // drops them and has its own page fetched on save.
    m_fetchedHost = m_card ? linkHost(form.link.trimmed()) : QString();
    // A stored card counts as fetched, so saving it without changing its link does not fetch its
    // page again.
    form.metadataApplied = m_card.has_value();
    // Emitted even when the form turns out equal, because setForm stays silent in that case and
    // editing() may still have changed.
    emit cardChanged();
    setForm(std::move(form));
}

QCoro::Task<> CardEditorState::loadCollections() {
    // With no collection repository, the status is set to failed at once and the field offers only
    // the no-collection row.
    if (!m_collections) {
        m_collectionsStatus = CollectionsFailed;
        emit collectionsChanged();
        co_return;
    }
    QPointer<CardEditorState> self(this);
    const CollectionRepository *repository = m_collections;
    std::vector<Collection> collections;
    bool failed = false;
    try {
        collections = co_await repository->fetchCollections();
    } catch (...) {
        failed = true;
    }
    if (!self || !m_open) {
        co_return;
    }
    m_fetchedCollections = std::move(collections);
    // A failed fetch still rebuilds the rows, from an empty list, so even the card's own
    // collection is not listed.
    m_collectionsStatus = failed ? CollectionsFailed : CollectionsReady;
    rebuildCollectionRows();
}

void CardEditorState::rebuildCollectionRows() {
    const std::vector<Collection> writable =
        m_canEdit ? m_canEdit->writableAmong(m_fetchedCollections) : m_fetchedCollections;
    m_collectionRows =
        editorCollectionRows(m_fetchedCollections, writable, m_card ? m_card->collectionId : std::nullopt);
    emit collectionsChanged();
    // The chosen collection's row may have arrived only now.
    emit formChanged();
}

// Row 0 is always the no-collection entry with an empty id and no depth. This is why
// collectionIndex and setCollectionIndex shift every index by one.
QVariantList CardEditorState::collections() const {
    QVariantList list;
    list.append(QVariantMap{{QStringLiteral("id"), QString()},
                            {QStringLiteral("name"), QString::fromUtf16(kNoCollectionLabel)}});
    for (const EditorCollectionRow &row : m_collectionRows) {
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("name"), row.name},
                                {QStringLiteral("depth"), row.depth}});
    }
    return list;
}

// For example, with rows A and B and the form in B, this gives 2. No collection gives 0, and an id
// missing from the rows gives -1.
int CardEditorState::collectionIndex() const {
    if (!m_form.collectionId) {
        return 0;
    }
    for (std::size_t i = 0; i < m_collectionRows.size(); ++i) {
        if (m_collectionRows[i].id == *m_form.collectionId) {
            return static_cast<int>(i) + 1;
        }
    }
    // A collection the list does not show (yet): the drop-down shows no entry.
    return -1;
}

void CardEditorState::setCollectionIndex(int index) {
    // Index 0 and any index out of range clear the collection; index i picks row i-1.
    if (index <= 0 || index > static_cast<int>(m_collectionRows.size())) {
        setCollectionId(QString());
    } else {
        setCollectionId(m_collectionRows[static_cast<std::size_t>(index - 1)].id);
    }
}

QString CardEditorState::headerText() const {
    return editing() ? QStringLiteral("Редактировать карточку") : QStringLiteral("Новая карточка");
}

QString CardEditorState::submitText() const {
    return editing() ? QStringLiteral("Сохранить") : QStringLiteral("Добавить");
}

void CardEditorState::setForm(CardEditorForm form) {
    // Every setter goes through here. Comparing whole forms keeps formChanged from firing when
    // nothing changed.
    if (form != m_form) {
        m_form = std::move(form);
        emit formChanged();
    }
}

void CardEditorState::setLink(const QString &value) {
    if (value == m_form.link) {
        return;
    }
    CardEditorForm form = m_form;
    form.link = value;
    // A fetched page's picture and favicon belong to its site: a link to another site drops them
    // and is fetched anew on save.
    if (!m_fetchedHost.isEmpty() && linkHost(value.trimmed()) != m_fetchedHost) {
        form.image.reset();
        form.favicon.reset();
        form.metadataApplied = false;
        m_fetchedHost.clear();
    }
    setForm(std::move(form));
}

void CardEditorState::setTitle(const QString &value) {
    CardEditorForm form = m_form;
    form.title = value;
    setForm(std::move(form));
}

void CardEditorState::setDescription(const QString &value) {
    CardEditorForm form = m_form;
    form.description = value;
    setForm(std::move(form));
}

void CardEditorState::setTagInput(const QString &value) {
    CardEditorForm form = m_form;
    form.tagInput = value;
    setForm(std::move(form));
}

void CardEditorState::setCollectionId(const QString &id) {
    CardEditorForm form = m_form;
    form.collectionId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    setForm(std::move(form));
}

void CardEditorState::setTypeSegment(int segment) {
    CardEditorForm form = m_form;
    form.type = typeOfSegment(segment);
    setForm(std::move(form));
}

void CardEditorState::setFavorite(bool value) {
    CardEditorForm form = m_form;
    form.favorite = value;
    setForm(std::move(form));
}

QStringList CardEditorState::tagSuggestions() const {
    return tavrin::tagSuggestions(m_form.tagInput, m_knownTags, m_form.tags);
}

// Known tags emit formChanged rather than a signal of their own, so tagSuggestions() is read again
// when they arrive.
void CardEditorState::setKnownTags(const QStringList &tags) {
    if (tags != m_knownTags) {
        m_knownTags = tags;
        emit formChanged();
    }
}

void CardEditorState::addTag() {
    setForm(addTypedTag(m_form));
}

// Unlike addTag, the field is cleared even when the tag is empty or already on the card.
void CardEditorState::addSuggestedTag(const QString &tag) {
    CardEditorForm form = m_form;
    if (!tag.isEmpty() && !form.tags.contains(tag)) {
        form.tags.append(tag);
    }
    form.tagInput.clear();
    setForm(std::move(form));
}

void CardEditorState::removeTag(const QString &tag) {
    CardEditorForm form = m_form;
    // removeAll drops every exactly equal entry.
    form.tags.removeAll(tag);
    setForm(std::move(form));
}

// Only marks the editor as closed. A fetch in flight no longer touches the form when it resumes. A
// save already handed to the list still goes through, but finished is not emitted.
void CardEditorState::close() {
    m_open = false;
}

void CardEditorState::setFetching(bool value) {
    if (value != m_fetching) {
        m_fetching = value;
        emit fetchingChanged();
    }
}

void CardEditorState::setSaving(bool value) {
    if (value != m_saving) {
        m_saving = value;
        emit savingChanged();
    }
}

void CardEditorState::showMessage(const QString &text) const {
    if (m_snackBars) {
        m_snackBars->show(text);
    }
}

void CardEditorState::fetchMetadata() {
    fetchMetadataAsync();
}

QCoro::Task<> CardEditorState::fetchMetadataAsync() {
    const QString link = m_form.link.trimmed();
    // Empty or refused links return without fetching and without changing m_fetching.
    if (link.isEmpty() || !isAcceptableLink(link)) {
        co_return;
    }
    if (m_fetching) {
        // Enter pressed again while the page loads: the fetch in flight serves both.
        co_await waitForFetch();
        co_return;
    }
    setFetching(true);
    QPointer<CardEditorState> self(this);
    const PageFetcher fetcher(m_fetcherOptions);
    const PageMetadata page = co_await fetcher.fetchPageMetadata(link);
    if (!self || !m_open) {
        co_return;
    }
    // A link changed while its page loaded: the page is no longer the link's.
    if (m_form.link.trimmed() == link) {
        setForm(applyPageMetadata(m_form, page, link));
        m_fetchedHost = linkHost(link);
        // Even a page that gave no title, image or description is applied, because its type is
        // still recomputed; the user is then told to fill in the title.
        if (page.title.isEmpty() && page.image.isEmpty() && page.description.isEmpty()) {
            showMessage(QStringLiteral(
                "Не удалось получить данные страницы (сайт недоступен?). Заполните заголовок вручную."));
        }
    }
    // Coroutines waiting in waitForFetch resume on the fetchingChanged emitted here.
    setFetching(false);
}

QCoro::Task<> CardEditorState::waitForFetch() {
    QPointer<CardEditorState> self(this);
    // Loops until m_fetching is false, because fetchingChanged also fires when fetching starts.
    while (self && m_fetching) {
        co_await qCoro(this, &CardEditorState::fetchingChanged);
    }
}

void CardEditorState::save() {
    saveAsync();
}

// The steps run in order: refuse a second save, validate, wait for any fetch in flight, fetch once
// if a link form has no page data yet, validate again, then hand the card to the list. m_saving is
// set before the first await, so a second press returns at once.
QCoro::Task<bool> CardEditorState::saveAsync() {
    if (m_saving) {
        co_return false;
    }
    if (const std::optional<QString> problem = validateCardForm(m_form)) {
        showMessage(*problem);
        co_return false;
    }
    QPointer<CardEditorState> self(this);
    setSaving(true);
    if (m_fetching) {
        co_await waitForFetch();
        if (!self || !m_open) {
            co_return false;
        }
    }
    // A stored card or an already fetched link skips this step. A link moved to another site had
    // metadataApplied cleared by setLink, so it is fetched here.
    if (linkMode() && !m_form.metadataApplied) {
        co_await fetchMetadataAsync();
        if (!self || !m_open) {
            co_return false;
        }
    }
    // The form may have changed while its page loaded.
    if (const std::optional<QString> problem = validateCardForm(m_form)) {
        setSaving(false);
        showMessage(*problem);
        co_return false;
    }
    QPointer<CardListNotifier> list = m_list;
    // Without a card list there is nowhere to save, so the save fails with the fixed message.
    if (!list) {
        setSaving(false);
        showMessage(QStringLiteral("Не удалось сохранить карточку."));
        co_return false;
    }
    const DateTime now = DateTime::nowLocal();
    std::exception_ptr failure;
    try {
        // m_card chooses between editing and adding: a loaded card is saved over with its hidden
        // fields kept, otherwise a new card is added. Failures are caught as exceptions and
        // reported below with describeError, which falls back to the fixed text.
        if (m_card) {
            co_await list->saveCardAsync(buildEditedCard(*m_card, m_form, now),
                                         CardListNotifier::FailureReport::Throw);
        } else {
            co_await list->addCardAsync(buildNewCard(m_form, now), CardListNotifier::FailureReport::Throw);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed editor still returns whether the save succeeded to whoever awaits the task.
    if (!self) {
        co_return !failure;
    }
    setSaving(false);
    if (failure) {
        showMessage(describeError(failure, QStringLiteral("Не удалось сохранить карточку.")));
        co_return false;
    }
    // A closed editor is not told to finish, but the card is saved all the same.
    if (m_open) {
        emit finished();
    }
    co_return true;
}

} // namespace tavrin
