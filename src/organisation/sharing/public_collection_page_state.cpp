/*
 * Backs the public collection page. Setting the slug reads the published collection once through
 * the collection repository and decodes the JSON answer into a PublicCollection held in a
 * RecordRead. The getters build display strings and card rows from that record. Opening a card
 * goes through the URL opener from the sources, and a snack bar reports when it fails. Without a
 * record the getters give empty values and a count of zero.
 */
#include "organisation/sharing/public_collection_page_state.h"

#include "common/qml/snack_bar_controller.h"
#include "common/relative_time.h"
#include "data/collections/collection_repository.h"
#include "data/data_providers.h"
#include "data/repository_error.h"
#include "organisation/core/collection_edit_form.h"
#include "platform/state/provider_scope.h"

#include <QVariantMap>

namespace tavrin {

QString publicCountLine(std::size_t count) {
    // For example, 3 gives "Публичная коллекция · 3 закладок".
    return QStringLiteral("Публичная коллекция · %1 закладок").arg(count);
}

namespace {

PublicCollectionPageState::Sources scopeSources() {
    PublicCollectionPageState::Sources sources;
    if (ProviderScope *scope = ProviderScope::current()) {
        if (DataProviders *data = scope->get<DataProviders>()) {
            sources.repository = &data->collectionRepository();
        }
        sources.snackBars = scope->get<SnackBarController>();
    }
    // The opener is set whether or not a scope exists.
    sources.opener = desktopUrlOpener();
    return sources;
}

// The published collection of `slug`, or none; a malformed answer fails the read.
QCoro::Task<std::optional<PublicCollection>> readPublicCollection(const CollectionRepository *repository,
                                                                  std::string slug) {
    const std::optional<nlohmann::ordered_json> map =
        co_await repository->fetchPublicCollection(std::move(slug));
    // An absent answer yields no collection rather than a failure.
    if (!map) {
        co_return std::nullopt;
    }
    PublicCollection collection = publicCollectionFromJson(*map);
    co_return collection;
}

} // namespace

PublicCollectionPageState::PublicCollectionPageState(QObject *parent)
    : PublicCollectionPageState(scopeSources(), parent) {}

PublicCollectionPageState::PublicCollectionPageState(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources)) {}

void PublicCollectionPageState::setSlug(const QString &slug) {
    // slugChanged is emitted and the load started only when take accepts the slug; the load is not
    // awaited.
    if (m_slug.take(slug)) {
        emit slugChanged();
        loadAsync();
    }
}

QCoro::Task<> PublicCollectionPageState::loadAsync() {
    QPointer<PublicCollectionPageState> self(this);
    // Without a repository the page goes straight to Failed with its own message rather than
    // staying in Loading.
    if (!m_sources.repository) {
        m_read = RecordRead<PublicCollection>::failed(QStringLiteral("Коллекции недоступны."));
        emit stateChanged();
        co_return;
    }
    QCoro::Task<std::optional<PublicCollection>> reading =
        readPublicCollection(m_sources.repository, slug().toStdString());
    RecordRead<PublicCollection> read = co_await readRecord(std::move(reading));
    // If the page was destroyed during the fetch, the result is dropped.
    if (!self) {
        co_return;
    }
    m_read = std::move(read);
    emit stateChanged();
}

QString PublicCollectionPageState::name() const {
    return m_read.record ? QString::fromStdString(m_read.record->collection.name) : QString();
}

QString PublicCollectionPageState::colorText() const {
    return m_read.record ? displayColorText(QString::fromStdString(m_read.record->collection.color))
                         : QString();
}

QString PublicCollectionPageState::description() const {
    return m_read.record
               ? QString::fromStdString(m_read.record->collection.description.value_or(std::string()))
               : QString();
}

QString PublicCollectionPageState::countLine() const {
    return publicCountLine(m_read.record ? m_read.record->cards.size() : 0);
}

QVariantList PublicCollectionPageState::cards() const {
    QVariantList rows;
    if (!m_read.record) {
        return rows;
    }
    // The rows are rebuilt on every read of cards, and a single "now" is taken so that every
    // createdText is measured against the same instant.
    RelativeTime relativeTime;
    useRussianRelativeTime(relativeTime);
    const QDateTime now = QDateTime::currentDateTime();
    for (const Card &card : m_read.record->cards) {
        const QString url = QString::fromStdString(card.url);
        const QString domain = QString::fromStdString(card.domain.value_or(std::string()));
        rows.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(card.id)},
            {QStringLiteral("title"), QString::fromStdString(card.title)},
            {QStringLiteral("url"), url},
            {QStringLiteral("domain"), domain},
            {QStringLiteral("domainOrUrl"), domain.isEmpty() ? url : domain},
            {QStringLiteral("coverImageUrl"),
             QString::fromStdString(card.coverImageUrl.value_or(std::string()))},
            {QStringLiteral("faviconUrl"), QString::fromStdString(card.faviconUrl.value_or(std::string()))},
            {QStringLiteral("type"), QString::fromLatin1(toName(card.type))},
            {QStringLiteral("createdText"), relativeTime.format(card.createdAt.toQDateTime(), now)},
        });
    }
    return rows;
}

void PublicCollectionPageState::openCard(const QString &url) {
    openCardAsync(url);
}

QCoro::Task<bool> PublicCollectionPageState::openCardAsync(QString url) {
    // The snack-bar pointer and the opener are copied before the await, so nothing of the page is
    // touched after it resumes, and the page may be destroyed in the meantime.
    QPointer<SnackBarController> snackBars = m_sources.snackBars;
    const UrlOpener opener = m_sources.opener;
    const bool opened = co_await launchWebUrl(url, opener);
    if (!opened && snackBars) {
        snackBars->show(QStringLiteral("Не удалось открыть ссылку"));
    }
    co_return opened;
}

} // namespace tavrin
