#pragma once

// What the collection edit dialog decides: its starting values, the parents it offers and the
// collection it saves. Plain functions over values, so that every rule has a test.

#include "models/collection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrin {

// The ten swatches, the first being the default colour of a collection.
const QStringList &collectionColorPalette();
// The ten icon names, in the order the dialog shows them.
const QStringList &collectionIconChoices();

struct CollectionForm {
    QString name;
    QString description;
    QString icon = QStringLiteral("folder");
    QString color = QStringLiteral("#6366f1");
    std::optional<QString> parentId;

    bool operator==(const CollectionForm &) const = default;
};

// A stored colour text as QML reads a colour ("#aarrggbb"), or empty when the text is not a
// colour (the view falls back to a theme colour).
QString displayColorText(const QString &stored);

// The dialog's first values: the edited collection's, or the defaults for a new one.
CollectionForm collectionFormFor(const std::optional<Collection> &editing);

struct ParentOption {
    QString id;
    QString name;
    QString icon;  // the icon name as stored
    QString color; // "#rrggbb" as stored

    bool operator==(const ParentOption &) const = default;
};

// The parents the picker offers, in list order ("Нет" is the view's own first entry): the user's
// own collections (every collection when `userId` is empty), without the edited collection and
// without anything below it, so that no collection ever ends up inside itself. `collections` is
// null while the list loads or failed: then nothing is offered.
std::vector<ParentOption> parentOptions(const std::vector<Collection> *collections,
                                        const std::optional<Collection> &editing, const QString &userId);

// The collection the dialog saves, or none when the name is blank. Editing keeps the id, owner,
// sort order, public flag, slug, view mode and creation time; a new collection belongs to
// `userId`, sorts at 0, is not public and shows as a list. Name and description lose their
// surrounding blanks; an empty description is stored as empty text.
std::optional<Collection> collectionFromForm(const CollectionForm &form,
                                             const std::optional<Collection> &editing, const QString &userId,
                                             const DateTime &now);

} // namespace tavrin
