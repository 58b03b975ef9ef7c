/*
 * Holds the state behind the saved-copy page. setCard records the card, marks the page Loading and
 * starts an async read of the card by id. When the read returns, applyFetched takes the fetched
 * archive, or the one in the caller's map if the read gave nothing, and show picks HTML, text
 * blocks or Empty. The HTML is reduced for the current content width, and a single-shot timer
 * collects width changes before reducing it again. A generation counter lets only the latest
 * setCard's read apply its result.
 */
#include "content/core/saved_copy_page_state.h"

#include "content/core/article_text.h"
#include "content/core/external_links.h"
#include "content/core/html_reduction.h"
#include "content/core/reader_settings.h"
#include "data/data_providers.h"
#include "models/text_trim.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

namespace {

// Returns an empty string for a missing value; otherwise it returns the value with surrounding
// whitespace cut, decoded as UTF-8.
QString trimmedText(const std::optional<std::string> &value) {
    if (!value) {
        return {};
    }
    const std::string_view trimmed = trimWhiteSpace(*value);
    return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()));
}

} // namespace

SavedCopyPageState::SavedCopyPageState(QObject *parent)
    : QObject(parent) {
    // Each setContentWidth call restarts the timer, so a burst of width changes ends in one
    // rebuild 150 ms after the last change.
    m_widthSettled.setSingleShot(true);
    m_widthSettled.setInterval(150);
    connect(&m_widthSettled, &QTimer::timeout, this, [this] {
        // Only HTML depends on the width; a text-only or empty copy has nothing to reduce again.
        if (!m_sourceHtml.isEmpty()) {
            rebuildHtml();
            emit changed();
        }
    });
}

void SavedCopyPageState::setCard(const QVariantMap &card) {
    // Passing the same map again keeps the current status and starts no second read.
    if (card == m_cardMap) {
        return;
    }
    m_cardMap = card;
    m_title = card.value(QStringLiteral("title")).toString();
    m_url = card.value(QStringLiteral("url")).toString();
    // Each new card bumps the generation, and a read for an earlier card finds a different number
    // when it finishes and drops its result. For example, cards A then B get generations 1 and 2,
    // so A's late read sees 2 and returns.
    const quint64 generation = ++m_generation;
    m_status = Loading;
    emit cardChanged();
    emit changed();
    const QString id = card.value(QStringLiteral("id")).toString();
    load(id, generation);
}

QCoro::Task<> SavedCopyPageState::load(QString id, quint64 generation) {
    QPointer<SavedCopyPageState> self(this);
    std::optional<Card> fresh;
    try {
        ProviderScope *scope = ProviderScope::current();
        DataProviders *data = scope ? scope->get<DataProviders>() : nullptr;
        // With no provider scope, no data providers or an empty id, fresh stays empty and the card
        // map's own fields are shown.
        if (data && !id.isEmpty()) {
            fresh = co_await data->cardRepository().fetchCard(id.toStdString());
        }
    } catch (...) {
        // A failed read shows the copy at hand, without a message.
        fresh.reset();
    }
    // The guard is tested first, so m_generation is read only while the object still exists.
    if (!self || generation != m_generation) {
        co_return;
    }
    applyFetched(std::move(fresh));
}

void SavedCopyPageState::applyFetched(std::optional<Card> card) {
    // A fetched card's fields win even when they are empty; only a failed or skipped read falls
    // back to the map's cached_html and full_text.
    if (card) {
        show(trimmedText(card->cachedHtml), trimmedText(card->fullText));
    } else {
        show(m_cardMap.value(QStringLiteral("cached_html")).toString().trimmed(),
             m_cardMap.value(QStringLiteral("full_text")).toString().trimmed());
    }
}

void SavedCopyPageState::show(const QString &html, const QString &text) {
    m_sourceHtml = html;
    m_blocks.clear();
    // HTML takes precedence: with both HTML and text present, the blocks stay empty.
    if (!html.isEmpty()) {
        m_status = Html;
    } else if (!text.isEmpty()) {
        m_status = Text;
        for (const TextBlock &block : textBlocksFrom(text)) {
            m_blocks.append(
                QVariantMap{{QStringLiteral("level"), block.level}, {QStringLiteral("text"), block.text}});
        }
    } else {
        m_status = Empty;
    }
    // Rebuilding here also clears the reduced HTML when the new copy has none, so a previous
    // card's HTML is not left behind.
    rebuildHtml();
    emit changed();
}

void SavedCopyPageState::rebuildHtml() {
    if (m_sourceHtml.isEmpty()) {
        m_reducedHtml.clear();
        return;
    }
    HtmlReductionOptions options;
    options.baseUrl = QUrl(m_url);
    // Images are capped at the current content width, which is why a width change needs a new
    // reduction.
    options.maxImageWidth = m_contentWidth;
    m_reducedHtml = reduceArticleHtml(m_sourceHtml, options);
}

void SavedCopyPageState::setContentWidth(int width) {
    // Widths below 1 are raised to 1, so a zero or negative size from an unfinished layout still
    // gives a positive image limit.
    width = std::max(width, 1);
    if (width == m_contentWidth) {
        return;
    }
    m_contentWidth = width;
    emit contentWidthChanged();
    // Without HTML no timer runs; when HTML arrives later, show rebuilds it with the width stored
    // here.
    if (!m_sourceHtml.isEmpty()) {
        m_widthSettled.start();
    }
}

QString SavedCopyPageState::barTitle() const {
    // With no title the bar shows a fixed caption, while heading falls back to the URL.
    return m_title.isEmpty() ? QStringLiteral("Сохранённая копия") : m_title;
}

QString SavedCopyPageState::heading() const {
    return m_title.isEmpty() ? m_url : m_title;
}

QString SavedCopyPageState::styleSheet(const QColor &linkColor, const QColor &preBackground) {
    return savedCopyStyleSheet(linkColor, preBackground);
}

void SavedCopyPageState::openLink(const QString &link) {
    openLinkAsync(link);
}

QCoro::Task<> SavedCopyPageState::openLinkAsync(QString link) {
    QPointer<SavedCopyPageState> self(this);
    // The guard is checked only before the signal; the failure message is shown whether or not
    // this object still exists.
    const bool opened = co_await openContentLink(link);
    if (!opened) {
        showContentMessage(linkFailureMessage());
        if (self) {
            emit self->linkFailed(link);
        }
    }
}

} // namespace tavrin
