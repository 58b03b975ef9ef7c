/*
 * Converts a collection into the edit dialog's starting values and back, and lists the collections
 * the dialog may offer as a parent. collectionFormFor copies an edited collection into a
 * CollectionForm, or leaves the form's own defaults. parentOptions removes the edited collection's
 * whole subtree from the offer, so a chosen parent can never sit below it. collectionFromForm lays
 * the form over either the edited collection or new-collection defaults, and stamps the time. The
 * palette and icon lists are function-local statics, built on the first call and returned by
 * reference.
 */
#include "organisation/core/collection_edit_form.h"

#include "common/color_text.h"

#include <unordered_map>
#include <unordered_set>

namespace tavrin {

const QStringList &collectionColorPalette() {
    static const QStringList palette{
        QStringLiteral("#6366f1"), QStringLiteral("#ec4899"), QStringLiteral("#f59e0b"),
        QStringLiteral("#10b981"), QStringLiteral("#3b82f6"), QStringLiteral("#8b5cf6"),
        QStringLiteral("#ef4444"), QStringLiteral("#14b8a6"), QStringLiteral("#f97316"),
        QStringLiteral("#64748b"),
    };
    return palette;
}

const QStringList &collectionIconChoices() {
    static const QStringList icons{
        QStringLiteral("folder"), QStringLiteral("star"),          QStringLiteral("bookmark"),
        QStringLiteral("work"),   QStringLiteral("code"),          QStringLiteral("music"),
        QStringLiteral("movie"),  QStringLiteral("shopping_cart"), QStringLiteral("school"),
        QStringLiteral("travel"),
    };
    return icons;
}

// A parse that throws and a parse that gives an invalid QColor both come out as empty text. An
// opaque colour gets "ff" as its leading alpha pair.
QString displayColorText(const QString &stored) {
    try {
        const QColor color = parseColorText(stored);
        return color.isValid() ? color.name(QColor::HexArgb) : QString();
    } catch (const std::exception &) {
        return {};
    }
}

CollectionForm collectionFormFor(const std::optional<Collection> &editing) {
    CollectionForm form;
    if (!editing) {
        return form;
    }
    form.name = QString::fromStdString(editing->name);
    // A missing description and an empty one give the same form text.
    form.description = QString::fromStdString(editing->description.value_or(std::string()));
    form.icon = QString::fromStdString(editing->icon);
    form.color = QString::fromStdString(editing->color);
    if (editing->parentId) {
        form.parentId = QString::fromStdString(*editing->parentId);
    }
    return form;
}

std::vector<ParentOption> parentOptions(const std::vector<Collection> *collections,
                                        const std::optional<Collection> &editing, const QString &userId) {
    std::vector<ParentOption> options;
    if (collections == nullptr) {
        return options;
    }
    const std::string owner = userId.toStdString();
    // The edited collection and everything below it, by walking down the parent links. A ring of
    // parents is walked once.
    std::unordered_set<std::string> excluded;
    // A collection that is not yet saved (no id) has no subtree, so every collection stays
    // eligible.
    if (editing && !editing->id.empty()) {
        // Maps each parent id to its child ids, built once so each step of the walk is a lookup
        // rather than a scan of the list.
        std::unordered_multimap<std::string, std::string> childrenOf;
        for (const Collection &collection : *collections) {
            if (collection.parentId) {
                childrenOf.emplace(*collection.parentId, collection.id);
            }
        }
        std::vector<std::string> pending{editing->id};
        while (!pending.empty()) {
            const std::string id = pending.back();
            pending.pop_back();
            // A repeated id stops the walk. Example: A's parent is B and B's parent is A, editing
            // A. A is inserted and B is pushed; B is inserted and A is pushed again; A is skipped,
            // so the excluded set is {A, B}.
            if (!excluded.insert(id).second) {
                continue;
            }
            const auto [first, last] = childrenOf.equal_range(id);
            for (auto child = first; child != last; ++child) {
                pending.push_back(child->second);
            }
        }
    }
    for (const Collection &collection : *collections) {
        // Exclusion is checked before ownership; the options keep the list's order.
        if (excluded.contains(collection.id) || (!owner.empty() && collection.userId != owner)) {
            continue;
        }
        options.push_back({QString::fromStdString(collection.id), QString::fromStdString(collection.name),
                           QString::fromStdString(collection.icon),
                           QString::fromStdString(collection.color)});
    }
    return options;
}

std::optional<Collection> collectionFromForm(const CollectionForm &form,
                                             const std::optional<Collection> &editing, const QString &userId,
                                             const DateTime &now) {
    // A name of only whitespace counts as blank.
    const QString name = form.name.trimmed();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    Collection result;
    if (editing) {
        // Copying the whole edited collection keeps every field the form does not set.
        result = *editing;
    } else {
        result.userId = userId.toStdString();
        result.sortOrder = 0;
        result.isPublic = false;
        result.publicSlug.reset();
        result.viewMode = ViewMode::list;
        result.createdAt = now;
    }
    result.name = name.toStdString();
    result.description = form.description.trimmed().toStdString();
    // Icon and colour are taken as given, without trimming or checking.
    result.icon = form.icon.toStdString();
    result.color = form.color.toStdString();
    // Both an absent parent id and an empty one mean no parent.
    result.parentId = form.parentId && !form.parentId->isEmpty()
                          ? std::optional<std::string>(form.parentId->toStdString())
                          : std::nullopt;
    // The update time is set on both paths; the creation time only for a new collection.
    result.updatedAt = now;
    return result;
}

} // namespace tavrin
