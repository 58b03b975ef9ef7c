#pragma once

// The state of the tags page ("/tags"): the user's tags with their counts as a list model, read
// afresh on every visit, and the page's actions. Rename and delete run without the page waiting;
// the list reloads after each, and any failure shows the page's error view.

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class TagUsageNotifier;

class TagUsageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tags page")

public:
    enum Role { TagRole = Qt::UserRole + 1, CountRole, ColorRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    struct Row {
        QString tag;
        int count = 0;
        bool operator==(const Row &) const = default;
    };
    void setRows(std::vector<Row> rows);

private:
    std::vector<Row> m_rows;
};

class TagsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(TagUsageModel *tags READ tags CONSTANT)

public:
    enum Status { Loading, Ready, Empty, Error };
    Q_ENUM(Status)

    explicit TagsPageState(QObject *parent = nullptr);

    Status status() const noexcept { return m_status; }
    TagUsageModel *tags() { return &m_tags; }

    Q_INVOKABLE void reload();
    // After the user confirmed.
    Q_INVOKABLE void deleteTag(const QString &tag);
    // With the rename dialog's text: sends the trimmed name unless it is empty or unchanged.
    // True when a rename was started.
    Q_INVOKABLE bool renameTag(const QString &oldTag, const QString &typed);
    // Where a tap on a tag leads: the home list showing that tag's cards.
    Q_INVOKABLE QString homeLocationFor(const QString &tag) const;
    // The dialog's question before deleting.
    Q_INVOKABLE QString deleteQuestion(const QString &tag) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void statusChanged();

private:
    void follow();

    QPointer<TagUsageNotifier> m_notifier;
    Status m_status = Loading;
    TagUsageModel m_tags;
};

} // namespace tavrin
