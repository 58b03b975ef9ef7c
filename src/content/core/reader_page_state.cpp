/*
 * Holds the state of the reader page for one card. Setting an id starts a coroutine read of the
 * fresh copy and, when the scope has card data, follows the provider of the listed card. Both
 * paths end in update, which derives status, error text and content status, and reduces the
 * article again only when its source HTML changed. Width changes wait on a single-shot timer
 * before a new reduction; theme and size changes only alter the style sheet put in front of the
 * reduced HTML.
 */
#include "content/core/reader_page_state.h"

#include "common/describe_error.h"
#include "content/core/article_text.h"
#include "content/core/external_links.h"
#include "content/core/html_reduction.h"
#include "data/cards/card_providers.h"
#include "data/data_providers.h"
#include "platform/state/provider_scope.h"

#include <cmath>

namespace tavrin {

namespace {

// Card data of the current provider scope, or null when there is no scope or it holds none.
DataProviders *scopeData() {
    ProviderScope *scope = ProviderScope::current();
    return scope ? scope->get<DataProviders>() : nullptr;
}

QString fromUtf8(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace

ReaderPageState::ReaderPageState(QObject *parent)
    : QObject(parent) {
    // Each width change restarts the 150 ms timer, so the article is reduced once, 150 ms after
    // the last change.
    m_widthSettled.setSingleShot(true);
    m_widthSettled.setInterval(150);
    connect(&m_widthSettled, &QTimer::timeout, this, &ReaderPageState::rebuildArticle);
}

ReaderPageState::~ReaderPageState() = default;

void ReaderPageState::setCardId(const QString &id) {
    if (id == m_cardId) {
        return;
    }
    m_cardId = id;
    // The generation taken here tags this read; a read for an earlier id that finishes later finds
    // a newer m_generation and drops its result.
    const quint64 generation = ++m_generation;
    // Stop listening to the previous card's provider before the state is cleared, so its late
    // changes cannot reach the new card.
    if (m_listed) {
        disconnect(m_listed, nullptr, this, nullptr);
    }
    m_listed = nullptr;
    m_listedCard.reset();
    m_fetchDone = false;
    m_fetched.reset();
    m_fetchFailure = nullptr;
    emit cardIdChanged();
    if (!id.isEmpty()) {
        if (DataProviders *data = scopeData()) {
            m_listed = &data->cardById(id);
            connect(m_listed, &ProviderBase::changed, this, &ReaderPageState::followList);
            // Take the listed card at once, since the provider may already hold it.
            followList();
        }
        load(id, generation);
    }
    // Runs for an empty id too, so the cleared state goes out as Waiting with no error.
    update();
}

QCoro::Task<> ReaderPageState::load(QString id, quint64 generation) {
    // The page may be destroyed while the read is suspended; the QPointer tells whether it is
    // still alive.
    QPointer<ReaderPageState> self(this);
    std::optional<Card> card;
    std::exception_ptr failure;
    try {
        DataProviders *data = scopeData();
        if (!data) {
            // A missing scope becomes a failure, so the page ends in Failed instead of waiting.
            throw std::runtime_error("no card data in this scope");
        }
        card = co_await data->cardRepository().fetchCard(id.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    applyFetched(std::move(card), failure);
}

void ReaderPageState::applyFetched(std::optional<Card> card, std::exception_ptr failure) {
    // Marked finished even when the read gave no card; that is what lets update report Failed.
    m_fetchDone = true;
    m_fetched = std::move(card);
    m_fetchFailure = std::move(failure);
    update();
}

void ReaderPageState::followList() {
    std::optional<Card> listed;
    if (m_listed && m_listed->value().hasValue()) {
        listed = m_listed->value().value();
    }
    // A provider change that leaves the card equal does not rerun update.
    if (listed == m_listedCard) {
        return;
    }
    m_listedCard = std::move(listed);
    update();
}

const Card *ReaderPageState::headingCard() const {
    if (m_listedCard) {
        return &*m_listedCard;
    }
    return m_fetched ? &*m_fetched : nullptr;
}

void ReaderPageState::update() {
    Status status = Waiting;
    QString errorText;
    ContentStatus contentStatus = Loading;
    QString source;
    // Either source is enough for a heading; Failed only once the read finished and neither source
    // has the card.
    if (headingCard()) {
        status = Ready;
    } else if (m_fetchDone) {
        status = Failed;
        errorText = m_fetchFailure
                        ? describeError(m_fetchFailure, QStringLiteral("Не удалось загрузить карточку"))
                        : QStringLiteral("Карточка не найдена");
    }
    // The content waits for the read even when the listed card already gave a heading.
    if (status == Ready && m_fetchDone) {
        // The fresh copy, or the listed card when the read gave none or failed.
        const Card &content = m_fetched ? *m_fetched : *m_listedCard;
        const std::optional<QString> html = articleHtmlFor(content);
        contentStatus = html ? Article : NoText;
        source = html.value_or(QString());
    }
    // The article is reduced again only when its source differs; otherwise only changed is
    // emitted.
    const bool sourceChanged = source != m_sourceHtml;
    m_status = status;
    m_errorText = errorText;
    m_contentStatus = contentStatus;
    if (sourceChanged) {
        m_sourceHtml = source;
        rebuildArticle();
    }
    emit changed();
}

void ReaderPageState::rebuildArticle() {
    // Stops a pending width timer, since this run already uses the current width.
    m_widthSettled.stop();
    HtmlReductionOptions options;
    if (const Card *card = headingCard()) {
        // The heading card's url is passed as the base URL; with no card none is set.
        options.baseUrl = QUrl(fromUtf8(card->url));
    }
    options.maxImageWidth = m_contentWidth;
    // An empty source gives an empty article, for which articleHtml returns no style sheet either.
    m_reducedHtml = m_sourceHtml.isEmpty() ? QString() : reduceArticleHtml(m_sourceHtml, options);
    emit articleChanged();
}

QString ReaderPageState::title() const {
    const Card *card = headingCard();
    return card ? fromUtf8(card->title) : QString();
}

QString ReaderPageState::domainText() const {
    const Card *card = headingCard();
    if (!card) {
        return {};
    }
    // Falls back to the full url when the domain is missing or empty.
    return card->domain && !card->domain->empty() ? fromUtf8(*card->domain) : fromUtf8(card->url);
}

QString ReaderPageState::url() const {
    const Card *card = headingCard();
    return card ? fromUtf8(card->url) : QString();
}

QString ReaderPageState::articleHtml() const {
    if (m_reducedHtml.isEmpty()) {
        return {};
    }
    // The style sheet is joined on every read, so a theme or size change needs no new reduction.
    return readerStyleSheet(m_settings) + m_reducedHtml;
}

void ReaderPageState::setContentWidth(int width) {
    width = std::max(width, 1);
    if (width == m_contentWidth) {
        return;
    }
    m_contentWidth = width;
    emit contentWidthChanged();
    // With no source there is nothing to reduce; update reduces with the stored width once a
    // source arrives.
    if (!m_sourceHtml.isEmpty()) {
        m_widthSettled.start();
    }
}

QVariantList ReaderPageState::fontSizes() const {
    QVariantList sizes;
    for (const double size : ReaderSettings::fontSizes()) {
        sizes.append(size);
    }
    return sizes;
}

// A toggle always changes the settings, so both signals go out without an equality check.
void ReaderPageState::toggleTheme() {
    m_settings = m_settings.withDarkToggled();
    emit settingsChanged();
    emit articleChanged();
}

void ReaderPageState::setFontSize(double size) {
    const ReaderSettings next = m_settings.withFontSize(size);
    // A size outside the offered list comes back as the same settings, so it changes nothing and
    // emits nothing.
    if (next == m_settings) {
        return;
    }
    m_settings = next;
    emit settingsChanged();
    emit articleChanged();
}

QString ReaderPageState::fontSizeLabel(double size) {
    // Rounded to the nearest whole number: 18.0 gives "18 px".
    return QString::number(std::lround(size)) + QStringLiteral(" px");
}

void ReaderPageState::openLink(const QString &link) {
    openLinkAsync(link);
}

void ReaderPageState::openInBrowser() {
    // With no heading card the url is an empty string.
    openLinkAsync(url());
}

QCoro::Task<> ReaderPageState::openLinkAsync(QString link) {
    QPointer<ReaderPageState> self(this);
    const bool opened = co_await openContentLink(link);
    if (!opened) {
        showContentMessage(linkFailureMessage());
        // The message is shown even if the page went away during the await; only the signal needs
        // the page alive.
        if (self) {
            emit self->linkFailed(link);
        }
    }
}

} // namespace tavrin
