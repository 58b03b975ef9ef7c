#pragma once

// The card display rules for QML: tiles and views call these instead of deciding in the view.
// Arguments come as variants because the card fields of a list row may be null.

#include "common/relative_time.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CardDisplayHelpers : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CardDisplay)
    QML_SINGLETON

public:
    explicit CardDisplayHelpers(QObject *parent = nullptr);

    // The favicon to show, or the empty text when there is none.
    Q_INVOKABLE QString faviconUrl(const QVariant &domain, const QVariant &faviconUrl) const;
    Q_INVOKABLE QString typeIcon(const QVariant &typeName) const;
    Q_INVOKABLE QColor domainColor(const QVariant &text) const;
    // The tag's own colour (the dots of a list row).
    Q_INVOKABLE QColor tagColor(const QVariant &tag) const;
    Q_INVOKABLE QColor tagBackground(const QVariant &tag) const;
    Q_INVOKABLE QColor tagText(const QVariant &tag, bool darkTheme) const;
    Q_INVOKABLE QString summaryText(const QVariant &description, const QVariant &excerpt) const;
    Q_INVOKABLE QString compactTitle(const QVariant &title, const QVariant &description) const;
    Q_INVOKABLE QString noteText(const QVariant &description, const QVariant &excerpt) const;
    // The broken-link tooltip, or the empty text for a link that is not broken (or never checked).
    Q_INVOKABLE QString brokenLinkText(const QVariant &httpStatus) const;
    // "5 минут назад"; the empty text for a missing or unreadable moment.
    Q_INVOKABLE QString relativeTime(const QVariant &when) const;
    // The tag a card list's location filters by ("/home?tag=<tag>"), or the empty text.
    Q_INVOKABLE QString tagOfLocation(const QString &location) const;

    Q_INVOKABLE int gridColumns(qreal windowWidth) const;
    Q_INVOKABLE QString layoutKey(int viewMode, bool reorderable) const;
    Q_INVOKABLE int reorderDropIndex(int from, int to) const;

    // Keys starButton, plainStar, editButton, deleteButton, swipe, drag, selectionMark.
    Q_INVOKABLE QVariantMap tileActions(bool canEdit, bool hasFavoriteAction, bool hasEditAction,
                                        bool hasDeleteAction, bool isFavorite, bool selectionMode,
                                        bool hovered) const;

private:
    RelativeTime m_relativeTime;
    QString m_faviconServiceBase;
};

} // namespace tavrin
