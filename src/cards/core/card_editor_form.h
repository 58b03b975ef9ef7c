#pragma once

// The card editor's rules, free of any view: the form's values, what a fetched page puts into
// them, the type a link gets, the checks before saving, the card a save hands to the card list,
// and the tag field. CardEditorState runs them; tests reach them directly.

#include "models/card.h"
#include "models/collection.h"
#include "services/page_metadata.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tavrin {

// Everything the user can change in the editor.
struct CardEditorForm {
    QString link;
    QString title;
    QString description;
    QString tagInput;
    std::optional<QString> image;
    std::optional<QString> favicon;
    std::optional<QString> collectionId; // none: "Без коллекции"
    BookmarkType type = BookmarkType::link;
    bool favorite = false;
    QStringList tags;
    bool metadataApplied = false;

    bool operator==(const CardEditorForm &) const = default;
};

// The form for a new card (none) or for editing `card`: its values, its tags copied.
CardEditorForm editorFormFor(const std::optional<Card> &card);

// Link mode while the trimmed link is not empty; a note otherwise.
bool isLinkMode(const QString &linkText);

// The hosts whose pages are videos whatever they declare.
inline constexpr auto kYouTubeDomain = "youtube.com";
inline constexpr auto kYouTubeShortDomain = "youtu.be";
inline constexpr auto kVimeoDomain = "vimeo.com";

// The type of a link from the page's declared type (og:type) and the URL, first rule that holds:
// video (declared, or a YouTube or Vimeo address), article (declared), document (.pdf, .doc,
// .docx), image (.png, .jpg, .jpeg, .gif), else link.
BookmarkType detectCardType(const QString &declaredType, const QString &url);

// Puts a fetched page into the form: empty title and description take the page's, a missing image
// the page's when it has one, a missing favicon the page's as it is; the type is always
// recomputed. `link` is the trimmed link that was fetched.
CardEditorForm applyPageMetadata(CardEditorForm form, const PageMetadata &page, const QString &link);

// A link the editor accepts: it parses as a URI and names a scheme.
bool isAcceptableLink(const QString &trimmedLink);

// Why the form cannot be saved ("Введите текст или ссылку", "Введите корректный URL (https://…)"),
// or none.
std::optional<QString> validateCardForm(const CardEditorForm &form);

// The title a link card is stored with: the trimmed title, else the host without a leading "www.",
// else the link itself.
QString titleForLink(const QString &trimmedTitle, const QString &trimmedLink);

// The new card of a valid form, created at `now`.
Card buildNewCard(const CardEditorForm &form, const DateTime &now);
// `card` changed by a valid form at `now`; everything the form does not show is kept.
Card buildEditedCard(const Card &card, const CardEditorForm &form, const DateTime &now);

// The form after Enter in the tag field: the trimmed input appended and the field cleared, unless
// it is blank or already a tag (exact comparison), when nothing changes.
CardEditorForm addTypedTag(CardEditorForm form);
// At most five known tags that contain the input (any case) and are not on the card yet, in the
// order given; none for an empty input.
QStringList tagSuggestions(const QString &input, const QStringList &knownTags, const QStringList &tags);

// The host a link points at (lower case), or empty.
QString linkHost(const QString &trimmedLink);

// The segment of the type control that shows `type` (0 link .. 4 document; a note shows as link),
// and back.
int typeSegment(BookmarkType type);
BookmarkType typeOfSegment(int segment);

struct EditorCollectionRow {
    QString id;
    QString name;
    int depth = 0; // its nesting in the collection tree
};

// The rows of the collection field, in the tree order of `all` (each collection followed by its
// children): the collections the user may put cards into (`writable`), and the edited card's own
// collection (`cardCollectionId`) even when it is not one of them, so that the field shows where
// the card lies.
std::vector<EditorCollectionRow> editorCollectionRows(const std::vector<Collection> &all,
                                                      const std::vector<Collection> &writable,
                                                      const std::optional<std::string> &cardCollectionId);

} // namespace tavrin
