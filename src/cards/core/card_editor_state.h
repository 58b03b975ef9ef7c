#pragma once

// The state behind the card editor: the form's values, the page fetch of the link field and the
// save. A new card goes through the card list's addCard (auto-tags, insert, first in the list,
// archive), an edited one through saveCard. A save runs once at a time: another press while it
// (or the page fetch it waits for) runs is ignored, and a press while the user's own fetch runs
// waits for that fetch. A failed save keeps the editor open with everything typed and shows the
// failure; the card list stays as it was.
//
// The editor is handed a copy of the card it edits (a list row is reused by its view, so the
// values are taken once, when the editor opens).

#include "cards/core/card_editor_form.h"
#include "models/collection.h"
#include "services/page_fetcher.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

class TagUsageNotifier;
class CanEditCardProvider;
class CardListNotifier;
class CollectionRepository;
class SnackBarController;

class CardEditorState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The card to edit: the id of a loaded card, or the card's JSON (a card page's own copy).
    // Read once, when the editor is complete. Neither: a new card.
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardChanged)
    Q_PROPERTY(QString cardJson READ cardJson WRITE setCardJson NOTIFY cardChanged)

    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY formChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(QString tagInput READ tagInput WRITE setTagInput NOTIFY formChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY formChanged)
    Q_PROPERTY(QString faviconUrl READ faviconUrl NOTIFY formChanged)
    Q_PROPERTY(QString collectionId READ collectionId WRITE setCollectionId NOTIFY formChanged)
    // 0 link, 1 article, 2 image, 3 video, 4 document.
    Q_PROPERTY(int typeSegment READ typeSegment WRITE setTypeSegment NOTIFY formChanged)
    Q_PROPERTY(bool favorite READ favorite WRITE setFavorite NOTIFY formChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY formChanged)
    Q_PROPERTY(QStringList tagSuggestions READ tagSuggestions NOTIFY formChanged)
    // The tag names the suggestions come from (the user's tags, most used first).
    Q_PROPERTY(QStringList knownTags READ knownTags WRITE setKnownTags NOTIFY formChanged)
    Q_PROPERTY(bool linkMode READ linkMode NOTIFY formChanged)
    Q_PROPERTY(bool metadataApplied READ metadataApplied NOTIFY formChanged)

    Q_PROPERTY(bool editing READ editing NOTIFY cardChanged)
    Q_PROPERTY(QString headerText READ headerText NOTIFY cardChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY cardChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY fetchingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

    // "Без коллекции" first, then every collection: maps of id and name.
    Q_PROPERTY(QVariantList collections READ collections NOTIFY collectionsChanged)
    Q_PROPERTY(CollectionsStatus collectionsStatus READ collectionsStatus NOTIFY collectionsChanged)
    Q_PROPERTY(int collectionIndex READ collectionIndex WRITE setCollectionIndex NOTIFY formChanged)

public:
    enum CollectionsStatus { CollectionsLoading, CollectionsReady, CollectionsFailed };
    Q_ENUM(CollectionsStatus)

    explicit CardEditorState(QObject *parent = nullptr);
    ~CardEditorState() override;

    // Where pages are fetched from (tests shorten the deadline).
    void setFetcherOptions(PageFetcherOptions options) { m_fetcherOptions = std::move(options); }

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    QString cardJson() const { return m_cardJson; }
    void setCardJson(const QString &json);

    const CardEditorForm &form() const noexcept { return m_form; }
    QString link() const { return m_form.link; }
    void setLink(const QString &value);
    QString title() const { return m_form.title; }
    void setTitle(const QString &value);
    QString description() const { return m_form.description; }
    void setDescription(const QString &value);
    QString tagInput() const { return m_form.tagInput; }
    void setTagInput(const QString &value);
    QString imageUrl() const { return m_form.image.value_or(QString()); }
    QString faviconUrl() const { return m_form.favicon.value_or(QString()); }
    QString collectionId() const { return m_form.collectionId.value_or(QString()); }
    void setCollectionId(const QString &id);
    int typeSegment() const { return tavrin::typeSegment(m_form.type); }
    void setTypeSegment(int segment);
    bool favorite() const noexcept { return m_form.favorite; }
    void setFavorite(bool value);
    QStringList tags() const { return m_form.tags; }
    QStringList tagSuggestions() const;
    QStringList knownTags() const { return m_knownTags; }
    void setKnownTags(const QStringList &tags);
    bool linkMode() const { return isLinkMode(m_form.link); }
    bool metadataApplied() const noexcept { return m_form.metadataApplied; }

    bool editing() const noexcept { return m_card.has_value(); }
    QString headerText() const;
    QString submitText() const;
    bool fetching() const noexcept { return m_fetching; }
    bool saving() const noexcept { return m_saving; }

    QVariantList collections() const;
    CollectionsStatus collectionsStatus() const noexcept { return m_collectionsStatus; }
    int collectionIndex() const;
    void setCollectionIndex(int index);

    // The link field's search button and Enter.
    Q_INVOKABLE void fetchMetadata();
    QCoro::Task<> fetchMetadataAsync();
    // "Добавить" / "Сохранить".
    Q_INVOKABLE void save();
    // True when the card was stored.
    QCoro::Task<bool> saveAsync();
    Q_INVOKABLE void addTag();
    Q_INVOKABLE void addSuggestedTag(const QString &tag);
    Q_INVOKABLE void removeTag(const QString &tag);
    Q_INVOKABLE void toggleFavorite() { setFavorite(!m_form.favorite); }
    // The editor is going away: nothing that is still running touches it any more.
    Q_INVOKABLE void close();
    bool isOpen() const noexcept { return m_open; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cardChanged();
    void formChanged();
    void fetchingChanged();
    void savingChanged();
    void collectionsChanged();
    // Saved: the editor closes.
    void finished();

private:
    void setForm(CardEditorForm form);
    void setFetching(bool value);
    void setSaving(bool value);
    void showMessage(const QString &text) const;
    void loadCard();
    // The suggestions come from the user's tags, most used first, as the tag usage holds them.
    void followTagUsage(TagUsageNotifier &usage);
    QCoro::Task<> loadCollections();
    // The picker's rows from the fetched collections: those the user may put cards into.
    void rebuildCollectionRows();
    QCoro::Task<> waitForFetch();

    QPointer<CardListNotifier> m_list;
    QPointer<SnackBarController> m_snackBars;
    QPointer<CanEditCardProvider> m_canEdit;
    const CollectionRepository *m_collections = nullptr;
    PageFetcherOptions m_fetcherOptions;
    QString m_cardId;
    QString m_cardJson;
    std::optional<Card> m_card;
    CardEditorForm m_form;
    QStringList m_knownTags;
    // The host whose page gave the form its picture and favicon; another host drops them.
    QString m_fetchedHost;
    std::vector<Collection> m_fetchedCollections;
    std::vector<EditorCollectionRow> m_collectionRows;
    CollectionsStatus m_collectionsStatus = CollectionsLoading;
    bool m_fetching = false;
    bool m_saving = false;
    bool m_open = true;
    bool m_complete = false;
};

} // namespace tavrin
