#pragma once

// The AI actions of the card page: "Нейроописание" (a summary the user may keep as a note),
// "Нейротеги" (tags the user picks and adds to the card) and "Спросить" (questions about the
// card's text in a dialog with its history). The views show the dialogs; every decision and
// every message is taken here.
//
// One description or tags action at a time: `busy` holds from its start until its dialog has
// been answered and the resulting write is done. Work that ends after the view went away
// changes nothing. The source text is looked up anew for every action and every question.
//
// Chosen tags are appended on the server to the card as it is there at that moment (an atomic
// append), so that tags added elsewhere meanwhile are kept; the card page then shows the stored
// tags.

#include "content/ai/ai_source_text.h"
#include "models/card.h"
#include "services/ai/ai_prompts.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>
#include <optional>

namespace tavrin {

class AiClient;
class AiClientProvider;
class AiSettingsNotifier;
class BackendClient;
class CardListNotifier;
class CardRepository;
class DataProviders;
class ProviderScope;
class SnackBarController;

// What the AI features read from the provider scope; tests make their own.
struct AiPanelServices {
    QPointer<AiSettingsNotifier> settings;
    QPointer<AiClientProvider> client;
    QPointer<CardListNotifier> cardList;
    QPointer<SnackBarController> snackBars;
    DataProviders *data = nullptr;
    BackendClient *backend = nullptr;
    const CardRepository *repository = nullptr;
    // The article text of a fresh page fetch.
    std::function<QCoro::Task<QString>(QString url)> fetchPageText;

    static AiPanelServices fromScope(ProviderScope *scope);
};

// The message of a failed AI action: the service's own sentence, else describeError's.
QString aiFailureMessage(const std::exception_ptr &error, const QString &fallback);
// "Добавлено тегов: N".
QString addedTagsMessage(qsizetype count);

class AiPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AiPanelState(QObject *parent = nullptr);
    AiPanelState(AiPanelServices services, QObject *parent);
    ~AiPanelState() override;

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    bool enabled() const;
    bool busy() const noexcept { return m_busy; }

    // "Нейроописание": ends in descriptionReady (the view shows the summary and answers with
    // finishDescription) or in a message.
    Q_INVOKABLE void runAiDescription();
    QCoro::Task<> runAiDescriptionAsync();
    // The description dialog's answer: `keep` ("В заметки") stores a non-empty summary as a note.
    Q_INVOKABLE void finishDescription(bool keep);
    QCoro::Task<> finishDescriptionAsync(bool keep);

    // "Нейротеги": ends in tagsReady (the view lets the user choose and answers with finishTags)
    // or in a message.
    Q_INVOKABLE void runAiTags();
    QCoro::Task<> runAiTagsAsync();
    // The tags dialog's answer: the chosen tags ("Добавить"), or none ("Отмена", nothing chosen).
    Q_INVOKABLE void finishTags(const QStringList &chosen);
    QCoro::Task<> finishTagsAsync(QStringList chosen);

signals:
    void cardIdChanged();
    void enabledChanged();
    void busyChanged();
    // The summary to show; "" shows the empty-answer text and keeps nothing.
    void descriptionReady(const QString &summary);
    void tagsReady(const QStringList &suggestions);
    // The card's stored tags changed.
    void cardUpdated();

private:
    // The two actions share their course: the card's text, the model's answer, the dialog.
    enum class AiAction { Describe, Tags };
    QCoro::Task<> runAiAsync(AiAction action);
    void setBusy(bool value);
    void show(QPointer<SnackBarController> snackBars, const QString &text) const;

    AiPanelServices m_services;
    QString m_cardId;
    bool m_busy = false;
    QString m_summary;
};

// The questions and answers of one ask dialog, oldest first.
class AiAskHistory : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AiAskState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { QuestionRole = Qt::UserRole + 1, AnswerRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    void append(QString question, QString answer);

signals:
    void countChanged();

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// The state of one ask dialog: made when it opens, dropped when it closes.
class AiAskState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(AiAskHistory *history READ history CONSTANT)
    // The question field takes no more (the service refuses a longer question).
    Q_PROPERTY(int maxQuestionLength READ maxQuestionLength CONSTANT)

public:
    explicit AiAskState(QObject *parent = nullptr);
    AiAskState(AiPanelServices services, QObject *parent);
    ~AiAskState() override;

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    bool asking() const noexcept { return m_asking; }
    AiAskHistory *history() { return &m_history; }
    static int maxQuestionLength() noexcept { return static_cast<int>(aiQuestionMaxLength); }

    // Answers one question and appends it to the history; false (and nothing happens) for a blank
    // or over-long question or while another is being answered.
    Q_INVOKABLE bool submitQuestion(const QString &text);
    QCoro::Task<> submitQuestionAsync(QString text);

signals:
    void cardIdChanged();
    void askingChanged();
    // The answer came (or the card has no text): the view clears the question field. After a
    // failure the field keeps the question.
    void questionAnswered();

private:
    void setAsking(bool value);

    AiPanelServices m_services;
    QString m_cardId;
    bool m_asking = false;
    AiAskHistory m_history;
};

// The card of `id` as the application holds it: the list's copy, else the stored card.
QCoro::Task<std::optional<Card>> aiCardFor(AiPanelServices services, QString id);
// The source text of a card; none for a card without text.
QCoro::Task<std::optional<QString>> aiSourceTextOf(AiPanelServices services, Card card);
// The same for the card of `id`; none also for a card that is gone.
QCoro::Task<std::optional<QString>> aiSourceTextFor(AiPanelServices services, QString id);

// What an action asks the model about: the card and its source text.
struct AiSubject {
    Card card;
    QString text;
};
// The card of `id` with its source text; none for a card that is gone or has no text.
QCoro::Task<std::optional<AiSubject>> aiSubjectFor(AiPanelServices services, QString id);

// The AI client the settings give; throws the connection failure when there is none.
std::shared_ptr<const AiClient> requireAiClient(const AiPanelServices &services);

} // namespace tavrin
