/*
 * Carries the card page's AI actions from a card id to a message, a dialog or a stored write. Free
 * functions resolve the card (the list's copy first, then the repository) and its source text;
 * AiPanelState runs describe and tags through one shared coroutine, keeps `busy` set until the
 * matching finish call, then writes the note or the tags; AiAskState answers questions one at a
 * time into its AiAskHistory model. Each coroutine copies the services and card id it needs before
 * its first suspension and checks a QPointer to itself after awaiting before it touches members.
 */
#include "content/ai/ai_panel_state.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "content/settings/ai_settings_provider.h"
#include "data/cards/card_list_notifier.h"
#include "data/cards/card_repository.h"
#include "data/data_providers.h"
#include "data/notes/note_repository.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"
#include "services/ai/ai_client.h"
#include "services/page_fetcher.h"

namespace tavrin {

namespace {

// Snack-bar texts: the first when no subject is found, the second as the fallback for a failure
// with no message of its own, in runAiAsync and finishTagsAsync.
const QString kNoText = QStringLiteral("Нет текста для анализа");
const QString kAiFailed = QStringLiteral("Ошибка AI.");

// The default page reader: fetches the page anew on every call and returns its full text.
QCoro::Task<QString> fetchPageArticleText(QString url) {
    const PageFetcher fetcher;
    const PageMetadata metadata = co_await fetcher.fetchPageMetadata(url);
    co_return metadata.fullText;
}

} // namespace

// fetchPageText is set even for a null scope, which leaves every other service null.
AiPanelServices AiPanelServices::fromScope(ProviderScope *scope) {
    AiPanelServices services;
    services.fetchPageText = fetchPageArticleText;
    if (!scope) {
        return services;
    }
    services.settings = scope->get<AiSettingsNotifier>();
    services.client = scope->get<AiClientProvider>();
    services.cardList = scope->get<CardListNotifier>();
    services.snackBars = scope->get<SnackBarController>();
    services.data = scope->get<DataProviders>();
    services.backend = scope->get<BackendClient>();
    // The repository is reached through DataProviders, so without data it stays null and the
    // repository reads below are skipped.
    if (services.data) {
        services.repository = &services.data->cardRepository();
    }
    return services;
}

// Rethrows only to tell an AiException apart; any other type, or a null pointer, goes to
// describeError with the fallback.
QString aiFailureMessage(const std::exception_ptr &error, const QString &fallback) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const AiException &e) {
        return e.message();
    } catch (...) {
    }
    return describeError(error, fallback);
}

QString addedTagsMessage(qsizetype count) {
    return QStringLiteral("Добавлено тегов: %1").arg(count);
}

QCoro::Task<std::optional<Card>> aiCardFor(AiPanelServices services, QString id) {
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    // The list's held copy is preferred; only when the list holds no data or lacks the id is the
    // repository asked.
    if (services.cardList && services.cardList->holdsData()) {
        if (const Card *held = services.cardList->items()->find(id.toStdString())) {
            std::optional<Card> copy = *held;
            co_return copy;
        }
    }
    if (!services.repository) {
        co_return std::nullopt;
    }
    // Still nullopt for a card the repository does not have.
    std::optional<Card> stored = co_await services.repository->fetchCard(id.toStdString());
    co_return stored;
}

QCoro::Task<std::optional<AiSubject>> aiSubjectFor(AiPanelServices services, QString id) {
    QCoro::Task<std::optional<Card>> reading = aiCardFor(services, id);
    std::optional<Card> card = co_await std::move(reading);
    if (!card) {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> loading = aiSourceTextOf(std::move(services), *card);
    std::optional<QString> text = co_await std::move(loading);
    if (!text) {
        co_return std::nullopt;
    }
    std::optional<AiSubject> subject = AiSubject{std::move(*card), std::move(*text)};
    co_return subject;
}

QCoro::Task<std::optional<QString>> aiSourceTextFor(AiPanelServices services, QString id) {
    QCoro::Task<std::optional<AiSubject>> reading = aiSubjectFor(std::move(services), std::move(id));
    const std::optional<AiSubject> subject = co_await std::move(reading);
    std::optional<QString> text = subject ? std::optional<QString>(subject->text) : std::nullopt;
    co_return text;
}

// Throws rather than returning null, so callers inside their try blocks reach the same
// failure-message path as a service error.
std::shared_ptr<const AiClient> requireAiClient(const AiPanelServices &services) {
    std::shared_ptr<const AiClient> client = services.client ? services.client->client() : nullptr;
    if (!client) {
        throw AiException(aiConnectionFailedMessage());
    }
    return client;
}

QCoro::Task<std::optional<QString>> aiSourceTextOf(AiPanelServices services, Card card) {
    AiSourceTextReaders readers;
    // Without a repository no fetchCard reader is set.
    if (const CardRepository *repository = services.repository) {
        readers.fetchCard = [repository](std::string cardId) {
            return repository->fetchCard(std::move(cardId));
        };
    }
    readers.fetchPageText = services.fetchPageText;
    QCoro::Task<std::optional<QString>> loading = loadSourceText(std::move(card), std::move(readers));
    std::optional<QString> text = co_await std::move(loading);
    co_return text;
}

// The QML-created instance reads its services from the current provider scope; the second
// constructor takes them ready-made.
AiPanelState::AiPanelState(QObject *parent)
    : AiPanelState(AiPanelServices::fromScope(ProviderScope::current()), parent) {}

AiPanelState::AiPanelState(AiPanelServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    // A settings change can flip `enabled`, so each one is forwarded as enabledChanged.
    if (m_services.settings) {
        connect(m_services.settings, &ProviderBase::changed, this, &AiPanelState::enabledChanged);
    }
}

AiPanelState::~AiPanelState() = default;

void AiPanelState::setCardId(const QString &id) {
    if (id != m_cardId) {
        m_cardId = id;
        emit cardIdChanged();
    }
}

bool AiPanelState::enabled() const {
    // With no settings notifier the actions count as enabled.
    return !m_services.settings || m_services.settings->value().enabled;
}

void AiPanelState::setBusy(bool value) {
    if (value != m_busy) {
        m_busy = value;
        emit busyChanged();
    }
}

// Takes the snack-bar pointer as an argument and checks it here, since the controller may be gone
// by the time a coroutine gets here.
void AiPanelState::show(QPointer<SnackBarController> snackBars, const QString &text) const {
    if (snackBars) {
        snackBars->show(text);
    }
}

// Starts the coroutine and drops its Task; the work carries on after this returns.
void AiPanelState::runAiDescription() {
    runAiDescriptionAsync();
}

QCoro::Task<> AiPanelState::runAiDescriptionAsync() {
    return runAiAsync(AiAction::Describe);
}

QCoro::Task<> AiPanelState::runAiAsync(AiAction action) {
    // A second start while busy is dropped: busy covers the whole action, its dialog included.
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    // These copies let the rest run after a suspension without reading members, which are gone
    // once `self` is null.
    QPointer<AiPanelState> self(this);
    const QPointer<SnackBarController> snackBars = m_services.snackBars;
    const AiPanelServices services = m_services;
    const QString cardId = m_cardId;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<AiSubject>> reading = aiSubjectFor(services, cardId);
        const std::optional<AiSubject> subject = co_await std::move(reading);
        // The object may have been destroyed while the subject was read; then nothing more
        // happens.
        if (!self) {
            co_return;
        }
        if (!subject) {
            show(snackBars, kNoText);
            setBusy(false);
            co_return;
        }
        // A missing client throws here and so ends in the catch with the connection-failure
        // message.
        const std::shared_ptr<const AiClient> client = requireAiClient(services);
        if (action == AiAction::Describe) {
            QCoro::Task<QString> asking = client->summarizeText(subject->text);
            const QString summary = co_await std::move(asking);
            if (!self) {
                co_return;
            }
            // `busy` stays on while the dialog is open; finishDescription ends the action.
            m_summary = summary;
            // m_summary holds the summary for finishDescription, the only place that stores it.
            emit descriptionReady(summary);
            co_return;
        }
        QStringList cardTags;
        for (const std::string &tag : subject->card.tags) {
            cardTags.append(QString::fromStdString(tag));
        }
        QCoro::Task<QStringList> asking = client->suggestTags(subject->text, cardTags);
        const QStringList suggestions = co_await std::move(asking);
        if (!self) {
            co_return;
        }
        // An empty suggestion list ends the action here instead of opening an empty dialog.
        if (suggestions.isEmpty()) {
            show(snackBars, QStringLiteral("Модель не предложила новых тегов"));
            setBusy(false);
            co_return;
        }
        // `busy` stays on while the dialog is open; finishTags ends the action.
        emit tagsReady(suggestions);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only through the catch: every path that succeeds returns above.
    show(snackBars, aiFailureMessage(failure, kAiFailed));
    if (self) {
        setBusy(false);
    }
}

void AiPanelState::finishDescription(bool keep) {
    finishDescriptionAsync(keep);
}

QCoro::Task<> AiPanelState::finishDescriptionAsync(bool keep) {
    // Without a running action there is nothing to answer, so a stray or repeated answer does
    // nothing.
    if (!m_busy) {
        co_return;
    }
    // Taking the summary clears it, so it is stored at most once.
    const QString summary = std::exchange(m_summary, QString());
    // Declining, an empty summary or no backend end the action with nothing stored.
    if (!keep || summary.isEmpty() || !m_services.backend) {
        setBusy(false);
        co_return;
    }
    QPointer<AiPanelState> self(this);
    const QPointer<SnackBarController> snackBars = m_services.snackBars;
    // Built on the spot over the backend client for this one write.
    const NoteRepository notes(*m_services.backend);
    DataProviders *data = m_services.data;
    const QString cardId = m_cardId;
    Note note;
    note.bookmarkId = cardId.toStdString();
    note.content = summary.toStdString();
    // A new note starts with the same created and updated time.
    note.createdAt = DateTime::nowLocal();
    note.updatedAt = note.createdAt;
    std::exception_ptr failure;
    try {
        co_await notes.createNote(std::move(note));
        if (data) {
            // The card's cached notes are marked stale so that a notes view reloads and shows the
            // new note.
            data->notes(cardId).invalidate();
        }
        show(snackBars, QStringLiteral("Нейроописание сохранено в заметки"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        show(snackBars, describeError(failure, QStringLiteral("Ошибка.")));
    }
    // busy is cleared only if the object survived the write.
    if (self) {
        setBusy(false);
    }
}

void AiPanelState::runAiTags() {
    runAiTagsAsync();
}

QCoro::Task<> AiPanelState::runAiTagsAsync() {
    return runAiAsync(AiAction::Tags);
}

void AiPanelState::finishTags(const QStringList &chosen) {
    finishTagsAsync(chosen);
}

QCoro::Task<> AiPanelState::finishTagsAsync(QStringList chosen) {
    if (!m_busy) {
        co_return;
    }
    // Empty strings are removed before sending; a list of only empties ends the action like
    // "Отмена".
    chosen.removeAll(QString());
    if (chosen.isEmpty() || !m_services.repository) {
        setBusy(false);
        co_return;
    }
    QPointer<AiPanelState> self(this);
    const QPointer<SnackBarController> snackBars = m_services.snackBars;
    const QPointer<CardListNotifier> cardList = m_services.cardList;
    const CardRepository *repository = m_services.repository;
    const std::string cardId = m_cardId.toStdString();
    std::vector<std::string> tags;
    for (const QString &tag : chosen) {
        tags.push_back(tag.toStdString());
    }
    std::exception_ptr failure;
    try {
        // Appended on the server to the tags the card has there now.
        std::vector<std::string> ids{cardId};
        co_await repository->bulkAddTags(std::move(ids), std::move(tags));
        // The card is read back after the append so that the list's copy gets the stored tags,
        // including any added elsewhere meanwhile.
        const std::optional<Card> stored = co_await repository->fetchCard(cardId);
        if (stored && cardList) {
            // Only tags and updatedAt are replaced; the rest of the held card stays as the list
            // has it.
            cardList->updateLoadedCard(cardId, [&stored](const Card &held) {
                return copyCardWith(held, {.tags = stored->tags, .updatedAt = stored->updatedAt});
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        show(snackBars, aiFailureMessage(failure, kAiFailed));
    } else {
        emit cardUpdated();
        // The count is chosen.size() after empties were removed, e.g. ["a", "", "b"] gives
        // "Добавлено тегов: 2".
        show(snackBars, addedTagsMessage(chosen.size()));
    }
    setBusy(false);
}

int AiAskHistory::rowCount(const QModelIndex &parent) const {
    // A flat list: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AiAskHistory::data(const QModelIndex &index, int role) const {
    // A row outside the entries gives an empty QVariant.
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= m_entries.size()) {
        return {};
    }
    const auto &[question, answer] = m_entries[std::size_t(index.row())];
    switch (role) {
    case QuestionRole:
        return question;
    case AnswerRole:
        return answer;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiAskHistory::roleNames() const {
    return {{QuestionRole, "question"}, {AnswerRole, "answer"}};
}

void AiAskHistory::append(QString question, QString answer) {
    const int row = int(m_entries.size());
    // Rows are only ever appended at the end, and count is announced after each insert.
    beginInsertRows({}, row, row);
    m_entries.emplace_back(std::move(question), std::move(answer));
    endInsertRows();
    emit countChanged();
}

AiAskState::AiAskState(QObject *parent)
    : AiAskState(AiPanelServices::fromScope(ProviderScope::current()), parent) {}

AiAskState::AiAskState(AiPanelServices services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_history(this) {}

AiAskState::~AiAskState() = default;

void AiAskState::setCardId(const QString &id) {
    if (id != m_cardId) {
        m_cardId = id;
        emit cardIdChanged();
    }
}

void AiAskState::setAsking(bool value) {
    if (value != m_asking) {
        m_asking = value;
        emit askingChanged();
    }
}

bool AiAskState::submitQuestion(const QString &text) {
    const QString question = text.trimmed();
    // Checked here so QML gets false at once; the coroutine repeats the check because it can be
    // called directly. size() counts UTF-16 units.
    if (question.isEmpty() || question.size() > aiQuestionMaxLength || m_asking) {
        return false;
    }
    // Passes the untrimmed text; the coroutine trims it again.
    submitQuestionAsync(text);
    return true;
}

QCoro::Task<> AiAskState::submitQuestionAsync(QString text) {
    const QString question = text.trimmed();
    if (question.isEmpty() || question.size() > aiQuestionMaxLength || m_asking) {
        co_return;
    }
    setAsking(true);
    QPointer<AiAskState> self(this);
    const AiPanelServices services = m_services;
    const QString cardId = m_cardId;
    QString answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> loading = aiSourceTextFor(services, cardId);
        const std::optional<QString> source = co_await std::move(loading);
        // A card without text is answered in the history like a reply and still emits
        // questionAnswered.
        if (!source) {
            answer = QStringLiteral("Нет текста для анализа.");
        } else {
            const std::shared_ptr<const AiClient> client = requireAiClient(services);
            QCoro::Task<QString> asking = client->askAboutText(*source, question);
            const QString reply = co_await std::move(asking);
            // An empty model reply gets a fixed text, so its history entry is not blank.
            answer = reply.isEmpty() ? QStringLiteral("Пустой ответ модели.") : reply;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A failure goes into the history as the answer but emits no questionAnswered, so the view
    // keeps the question.
    if (failure) {
        m_history.append(question, aiFailureMessage(failure, QStringLiteral("Не удалось получить ответ.")));
    } else {
        m_history.append(question, answer);
        emit questionAnswered();
    }
    setAsking(false);
}

} // namespace tavrin
