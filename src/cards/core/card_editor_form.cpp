/*
 * Holds the card editor's rules as free functions over a value form. editorFormFor turns a stored
 * card into a form; applyPageMetadata fills the form's blanks from a fetched page and picks the
 * type with detectCardType; validateCardForm gates saving. buildNewCard and buildEditedCard then
 * make a Card through one shared savedValues step, so a note (empty link) and a link card are told
 * apart the same way in both. The tag helpers, the type-segment mapping and the collection rows
 * feed the editor's controls. Forms are taken and returned by value, so callers compare the old
 * and new form to detect a change.
 */
#include "cards/core/card_editor_form.h"

#include "common/string_lists.h"
#include "data/collections/collection_nesting.h"

#include <QUrl>
#include <array>
#include <unordered_set>

namespace tavrin {

namespace {

// Keeps absence across the conversion: none stays none, and an empty text stays a present empty
// string, which the card builders rely on.
std::optional<std::string> toStd(const std::optional<QString> &value) {
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

std::optional<QString> toQt(const std::optional<std::string> &value) {
    return value ? std::optional<QString>(QString::fromStdString(*value)) : std::nullopt;
}

// A plain suffix test that is case-sensitive. detectCardType lowers the URL before calling it.
bool endsWithAny(const QString &text, std::initializer_list<const char *> endings) {
    for (const char *ending : endings) {
        if (text.endsWith(QLatin1String(ending))) {
            return true;
        }
    }
    return false;
}

} // namespace

// With no card, the form keeps its defaults: empty texts, type link, not a favourite and no
// collection.
CardEditorForm editorFormFor(const std::optional<Card> &card) {
    CardEditorForm form;
    if (!card) {
        return form;
    }
    form.link = QString::fromStdString(card->url);
    form.title = QString::fromStdString(card->title);
    // A missing description becomes the empty text, so the form does not tell a missing
    // description from an empty one.
    form.description = QString::fromStdString(card->description.value_or(std::string()));
    form.image = toQt(card->coverImageUrl);
    form.favicon = toQt(card->faviconUrl);
    form.collectionId = toQt(card->collectionId);
    form.type = card->type;
    form.favorite = card->isFavorite;
    for (const std::string &tag : card->tags) {
        form.tags.append(QString::fromStdString(tag));
    }
    return form;
}

bool isLinkMode(const QString &linkText) {
    return !linkText.trimmed().isEmpty();
}

// The rules are tried in order: a YouTube address declared as an article is still a video, and a
// declared article ending in .pdf stays an article. The host checks look at the URL as given and
// are case-sensitive. The extension checks use the lower-cased URL, so "FILE.PDF" counts as a
// document.
BookmarkType detectCardType(const QString &declaredType, const QString &url) {
    if (declaredType.contains(QLatin1String("video")) || url.contains(QLatin1String(kYouTubeDomain)) ||
        url.contains(QLatin1String(kYouTubeShortDomain)) || url.contains(QLatin1String(kVimeoDomain))) {
        return BookmarkType::video;
    }
    if (declaredType.contains(QLatin1String("article"))) {
        return BookmarkType::article;
    }
    const QString lower = url.toLower();
    if (endsWithAny(lower, {".pdf", ".doc", ".docx"})) {
        return BookmarkType::document;
    }
    if (endsWithAny(lower, {".png", ".jpg", ".jpeg", ".gif"})) {
        return BookmarkType::image;
    }
    return BookmarkType::link;
}

CardEditorForm applyPageMetadata(CardEditorForm form, const PageMetadata &page, const QString &link) {
    // Only empty fields are filled. A title the user typed survives a fetch, even one made only of
    // spaces, because isEmpty does not trim.
    if (form.title.isEmpty()) {
        form.title = page.title;
    }
    if (form.description.isEmpty()) {
        form.description = page.description;
    }
    // An empty stored address is no picture either (cards edited before may hold one).
    if ((!form.image || form.image->isEmpty()) && !page.image.isEmpty()) {
        form.image = page.image;
    }
    // Unlike the image, the favicon is taken even when the page has none, so a missing favicon can
    // become a present empty one.
    if (!form.favicon || form.favicon->isEmpty()) {
        form.favicon = page.favicon;
    }
    // The type is recomputed on every fetch and replaces any type the user picked in the control.
    form.type = detectCardType(page.type, link);
    // Marks the form as fetched, so the editor state does not fetch the same page again when
    // saving.
    form.metadataApplied = true;
    return form;
}

// A URL that parses but has no scheme is refused.
bool isAcceptableLink(const QString &trimmedLink) {
    const std::optional<QUrl> url = parsePageUrl(trimmedLink);
    return url && !url->scheme().isEmpty();
}

std::optional<QString> validateCardForm(const CardEditorForm &form) {
    const QString link = form.link.trimmed();
    // Both checks use trimmed text, so a form holding only spaces counts as empty. A note needs
    // only a description, and a link card needs only a valid link.
    if (link.isEmpty() && form.description.trimmed().isEmpty()) {
        return QStringLiteral("Введите текст или ссылку");
    }
    if (!link.isEmpty() && !isAcceptableLink(link)) {
        return QStringLiteral("Введите корректный URL (https://…)");
    }
    return std::nullopt;
}

QString linkHost(const QString &trimmedLink) {
    const std::optional<QUrl> url = parsePageUrl(trimmedLink);
    return url ? url->host() : QString();
}

QString titleForLink(const QString &trimmedTitle, const QString &trimmedLink) {
    if (!trimmedTitle.isEmpty()) {
        return trimmedTitle;
    }
    QString host = linkHost(trimmedLink);
    if (host.startsWith(QLatin1String("www."))) {
        host.remove(0, 4);
    }
    return host.isEmpty() ? trimmedLink : host;
}

namespace {

// The values a valid form gives, shared by a new and an edited card.
struct SavedValues {
    std::string url;
    std::string title;
    std::string description;
    std::string domain;
    BookmarkType type;
    bool isNote;
};

// New and edited cards both use this step, so they store the same URL, texts, domain and type. For
// a note (the trimmed link is empty), the title and domain stay empty and the type is forced to
// note, whatever the control showed.
SavedValues savedValues(const CardEditorForm &form) {
    const QString link = form.link.trimmed();
    // Value-initialised, so the fields a note never sets below stay empty.
    SavedValues values{};
    values.isNote = link.isEmpty();
    values.url = link.toStdString();
    values.description = form.description.trimmed().toStdString();
    if (values.isNote) {
        values.type = BookmarkType::note;
        return values;
    }
    values.title = titleForLink(form.title.trimmed(), link).toStdString();
    values.domain = linkHost(link).toStdString();
    // A note that gained a link is a link card now: the control showed its type as "Ссылка".
    values.type = form.type == BookmarkType::note ? BookmarkType::link : form.type;
    return values;
}

} // namespace

Card buildNewCard(const CardEditorForm &form, const DateTime &now) {
    const SavedValues values = savedValues(form);
    Card card;
    card.collectionId = toStd(form.collectionId);
    card.url = values.url;
    card.title = values.title;
    card.description = values.description;
    // A new note does not take the form's picture or favicon; those fields keep the Card defaults.
    if (!values.isNote) {
        card.coverImageUrl = toStd(form.image);
        card.faviconUrl = toStd(form.favicon);
    }
    card.type = values.type;
    card.tags = toStdStrings(form.tags);
    card.isFavorite = form.favorite;
    card.sortOrder = 0;
    // The domain is only set when a host was parsed from the link.
    if (!values.domain.empty()) {
        card.domain = values.domain;
    }
    card.createdAt = now;
    card.updatedAt = now;
    return card;
}

Card buildEditedCard(const Card &card, const CardEditorForm &form, const DateTime &now) {
    const SavedValues values = savedValues(form);
    Card edited = card;
    edited.url = values.url;
    edited.title = values.title;
    edited.description = values.description;
    // An empty host is stored as no domain, which clears any domain the card had before.
    edited.domain = values.domain.empty() ? std::nullopt : std::optional<std::string>(values.domain);
    edited.type = values.type;
    // Turning a link into a note clears its pictures.
    edited.coverImageUrl = values.isNote ? std::optional<std::string>(std::string()) : toStd(form.image);
    edited.faviconUrl = values.isNote ? std::optional<std::string>(std::string()) : toStd(form.favicon);
    edited.collectionId = toStd(form.collectionId);
    edited.tags = toStdStrings(form.tags);
    edited.isFavorite = form.favorite;
    edited.updatedAt = now;
    return edited;
}

CardEditorForm addTypedTag(CardEditorForm form) {
    const QString tag = form.tagInput.trimmed();
    // The tag comparison is exact, so "Rust" is added next to "rust". If the input is blank or
    // already a tag, the typed text stays in the field.
    if (tag.isEmpty() || form.tags.contains(tag)) {
        return form;
    }
    form.tags.append(tag);
    form.tagInput.clear();
    return form;
}

// Matching lowers both sides, but the check against the card's tags is exact. For example, the
// input "ru" with known tags rust, Ruby and go, on a card that already holds rust, gives [Ruby]. A
// known "Rust" would still be offered to a card that holds "rust".
QStringList tagSuggestions(const QString &input, const QStringList &knownTags, const QStringList &tags) {
    constexpr int kMaxSuggestions = 5;
    QStringList result;
    const QString needle = input.toLower();
    if (needle.isEmpty()) {
        return result;
    }
    for (const QString &known : knownTags) {
        if (known.toLower().contains(needle) && !tags.contains(known)) {
            result.append(known);
            if (result.size() == kMaxSuggestions) {
                break;
            }
        }
    }
    return result;
}

// Must stay the inverse of the kSegments table in typeOfSegment: 0 link, 1 article, 2 image, 3
// video, 4 document. A note shares segment 0 with link.
int typeSegment(BookmarkType type) {
    switch (type) {
    case BookmarkType::article:
        return 1;
    case BookmarkType::image:
        return 2;
    case BookmarkType::video:
        return 3;
    case BookmarkType::document:
        return 4;
    case BookmarkType::link:
    case BookmarkType::note:
        break;
    }
    return 0;
}

BookmarkType typeOfSegment(int segment) {
    static constexpr std::array<BookmarkType, 5> kSegments{BookmarkType::link, BookmarkType::article,
                                                           BookmarkType::image, BookmarkType::video,
                                                           BookmarkType::document};
    // Any segment outside 0..4, such as -1, falls back to link, so the control never yields a
    // note.
    return segment >= 0 && segment < static_cast<int>(kSegments.size())
               ? kSegments[static_cast<std::size_t>(segment)]
               : BookmarkType::link;
}

std::vector<EditorCollectionRow> editorCollectionRows(const std::vector<Collection> &all,
                                                      const std::vector<Collection> &writable,
                                                      const std::optional<std::string> &cardCollectionId) {
    // Indexed once: a user with many collections would otherwise have the list searched per row.
    std::unordered_set<std::string> offeredIds;
    offeredIds.reserve(writable.size());
    for (const Collection &collection : writable) {
        offeredIds.insert(collection.id);
    }
    std::vector<EditorCollectionRow> rows;
    // Each collection comes with its depth, and the filter keeps both the order and the depth. A
    // writable child can therefore be listed under a parent that is not listed itself. A card with
    // no collection matches no row through its id.
    for (const auto &[collection, depth] : collectionsInTreeOrder(all)) {
        if (offeredIds.contains(collection->id) || cardCollectionId == collection->id) {
            rows.push_back(
                {QString::fromStdString(collection->id), QString::fromStdString(collection->name), depth});
        }
    }
    return rows;
}

} // namespace tavrin
