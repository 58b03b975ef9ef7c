#pragma once

// The state of the collection edit dialog: the values being edited, the parents it offers, and
// the save, which the dialog waits for. A failed save keeps the dialog open with what was typed
// and says why.

#include "organisation/core/collection_edit_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class CollectionListNotifier;
class CurrentUserProvider;

class CollectionEditDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The collection to edit; empty for a new collection. Set once, when the dialog opens.
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY collectionChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY collectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY collectionChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY collectionChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY formChanged)
    Q_PROPERTY(QString colorText READ colorText WRITE setColorText NOTIFY formChanged)
    // Empty: no parent ("Нет").
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY formChanged)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
    Q_PROPERTY(QStringList iconChoices READ iconChoices CONSTANT)
    // [{id, name, icon (glyph), color}], "Нет" first (id "").
    Q_PROPERTY(QVariantList parentOptions READ parentOptionList NOTIFY parentOptionsChanged)
    Q_PROPERTY(int parentIndex READ parentIndex NOTIFY parentOptionsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY savingChanged)

public:
    explicit CollectionEditDialogState(QObject *parent = nullptr);
    // For tests: explicit sources instead of the application scope's.
    CollectionEditDialogState(CollectionListNotifier *collections, CurrentUserProvider *user,
                              QObject *parent = nullptr);
    ~CollectionEditDialogState() override;

    QString collectionId() const { return m_collectionId; }
    void setCollectionId(const QString &id);
    // A dialog opened for a collection edits it even while the list is being read again: its
    // values arrive with the list, and until then nothing is saved.
    bool isNew() const { return m_collectionId.isEmpty(); }
    QString title() const;
    QString saveLabel() const;
    QString name() const { return m_form.name; }
    void setName(const QString &value);
    QString description() const { return m_form.description; }
    void setDescription(const QString &value);
    QString iconName() const { return m_form.icon; }
    void setIconName(const QString &value);
    QString colorText() const { return m_form.color; }
    void setColorText(const QString &value);
    QString parentId() const { return m_form.parentId.value_or(QString()); }
    void setParentId(const QString &value);
    QStringList palette() const { return collectionColorPalette(); }
    QStringList iconChoices() const { return collectionIconChoices(); }
    QVariantList parentOptionList() const;
    int parentIndex() const;
    bool saving() const noexcept { return m_saving; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE QString glyphFor(const QString &iconName) const;
    // Starts the save; saved() follows once the backend stored it, or errorText is set. A blank
    // name does nothing.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

signals:
    void collectionChanged();
    void formChanged();
    void parentOptionsChanged();
    void savingChanged();
    // The stored collection's id.
    void saved(const QString &collectionId);

private:
    void rebuildOptions();

    QPointer<CollectionListNotifier> m_collections;
    QPointer<CurrentUserProvider> m_user;
    QString m_collectionId;
    std::optional<Collection> m_editing;
    CollectionForm m_form;
    std::vector<ParentOption> m_options;
    bool m_saving = false;
    QString m_errorText;
};

} // namespace tavrin
