/*
 * Turns the tag usage notifier's state into the tags page's status and list model, and passes the
 * page's reload, rename and delete actions to that notifier. The page object finds the notifier in
 * the current provider scope when it is built and follows its changed signal. It asks for a fresh
 * load just after the QML component completes. Each change of the notifier may rebuild the rows
 * and the status.
 */
#include "organisation/core/tags_page_state.h"

#include "common/color_text.h"
#include "data/tags/tag_usage_notifier.h"
#include "platform/microtask.h"
#include "platform/state/provider_scope.h"

#include <QUrl>

namespace tavrin {

int TagUsageModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TagUsageModel::data(const QModelIndex &index, int role) const {
    // Rejects indexes of other models, rows out of range and children of a row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TagRole:
        return row.tag;
    case CountRole:
        return row.count;
    case ColorRole:
        // The colour is worked out from the tag text on each read; rows do not store it.
        return tagColorFor(row.tag);
    default:
        return {};
    }
}

QHash<int, QByteArray> TagUsageModel::roleNames() const {
    return {{TagRole, "tag"}, {CountRole, "count"}, {ColorRole, "tagColor"}};
}

void TagUsageModel::setRows(std::vector<Row> rows) {
    // Equal rows skip the model reset, which would make the view rebuild every delegate.
    if (rows == m_rows) {
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

TagsPageState::TagsPageState(QObject *parent)
    : QObject(parent) {
    if (ProviderScope *scope = ProviderScope::current()) {
        m_notifier = scope->get<TagUsageNotifier>();
    }
    if (m_notifier) {
        connect(m_notifier, &ProviderBase::changed, this, &TagsPageState::follow);
    } else {
        m_status = Error;
    }
}

void TagsPageState::componentComplete() {
    // Every visit reads the tags afresh, right after the page is built.
    postMicrotask(this, [this] { reload(); });
}

void TagsPageState::follow() {
    const auto &value = m_notifier->value();
    // Loading covers a pending load and a notifier with no value yet; in both cases the rows stay
    // as they were.
    Status status = Loading;
    if (value.hasError()) {
        status = Error;
    } else if (!value.isLoading() && value.hasValue()) {
        std::vector<TagUsageModel::Row> rows;
        rows.reserve(value.value().size());
        for (const TagUsage &usage : value.value()) {
            rows.push_back({QString::fromStdString(usage.tag), usage.count});
        }
        status = rows.empty() ? Empty : Ready;
        m_tags.setRows(std::move(rows));
    }
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

void TagsPageState::reload() {
    if (m_notifier) {
        m_notifier->loadTagsAsync();
    }
}

void TagsPageState::deleteTag(const QString &tag) {
    if (m_notifier) {
        m_notifier->deleteTagAsync(tag.toStdString());
    }
}

bool TagsPageState::renameTag(const QString &oldTag, const QString &typed) {
    // Also false without a notifier, so the caller learns that no rename started.
    const std::optional<QString> target = tagRenameTarget(oldTag, typed);
    if (!target || !m_notifier) {
        return false;
    }
    m_notifier->renameTagAsync(oldTag.toStdString(), target->toStdString());
    return true;
}

QString TagsPageState::homeLocationFor(const QString &tag) const {
    // Percent-encoding keeps the tag one query value: "a b&c" gives "/home?tag=a%20b%26c".
    return QStringLiteral("/home?tag=") + QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

QString TagsPageState::deleteQuestion(const QString &tag) const {
    return QStringLiteral("Удалить тег \"%1\" из всех закладок?").arg(tag);
}

} // namespace tavrin
