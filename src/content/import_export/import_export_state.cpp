/*
 * Runs the import and export actions for QML as one shared object per provider scope, exposing the
 * busy flag, title and progress. Each action is a detached coroutine. It does nothing while
 * another action runs or when there are no data providers or no signed-in user. Otherwise it marks
 * itself busy through begin, asks the picker or saver for a path, and runs the matching flow with
 * a progress callback. While the object lives, it ends through finish, which clears busy and shows
 * the message in a snack bar. A QPointer checked after each co_await stops work on a destroyed
 * object.
 */
#include "content/import_export/import_export_state.h"

#include "common/qml/snack_bar_controller.h"
#include "content/import_export/import_export_flow.h"
#include "data/data_providers.h"
#include "platform/backend/backend_client.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>
#include <QPointer>

namespace tavrin {

namespace {

// Maps the format name from QML; any other name gives nullopt, and the export then does nothing.
std::optional<ExportFormat> exportFormatNamed(const QString &name) {
    if (name == QLatin1String("json")) {
        return ExportFormat::Json;
    }
    if (name == QLatin1String("html")) {
        return ExportFormat::NetscapeHtml;
    }
    if (name == QLatin1String("csv")) {
        return ExportFormat::Csv;
    }
    return std::nullopt;
}

} // namespace

// The dialog picker is parented to this object and serves as both picker and saver unless a custom
// one is set.
ImportExportState::ImportExportState(ProviderScope &scope, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
    , m_picker(new DialogFilePicker(this)) {}

ImportExportState::~ImportExportState() = default;

// Returns the instance already registered in the scope, or creates and registers one, so all
// callers in one scope share the same state.
ImportExportState *ImportExportState::of(ProviderScope &scope) {
    if (auto *existing = scope.get<ImportExportState>()) {
        return existing;
    }
    return scope.provide(new ImportExportState(scope));
}

ImportExportState *ImportExportState::create(QQmlEngine *, QJSEngine *) {
    ProviderScope *scope = ProviderScope::current();
    Q_ASSERT_X(scope, "ImportExportActions", "the application scope exists before QML loads");
    ImportExportState *instance = of(*scope);
    // C++ ownership stops the QML engine from deleting an instance that the scope still holds.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

FilePicker *ImportExportState::filePicker() const {
    // A custom picker, when set, is used instead of the dialog; fileSaver below follows the same
    // rule.
    return m_customPicker ? m_customPicker : static_cast<FilePicker *>(m_picker);
}

FileSaver *ImportExportState::fileSaver() const {
    return m_customSaver ? m_customSaver : static_cast<FileSaver *>(m_picker);
}

QString ImportExportState::userId() const {
    const BackendClient *backend = m_scope.get<BackendClient>();
    // No backend client or no signed-in user gives an empty id, which blocks every action.
    const std::optional<AuthUser> user = backend ? backend->auth().currentUser() : std::nullopt;
    return user ? user->id : QString();
}

void ImportExportState::begin(const QString &title) {
    m_busy = true;
    m_title = title;
    // -1 marks progress as unknown until the flow reports a fraction.
    m_progress = -1;
    m_progressText.clear();
    emit busyChanged();
    emit progressChanged();
}

void ImportExportState::finish(const QString &message) {
    m_busy = false;
    emit busyChanged();
    // An empty message, as for a cancelled pick, clears busy without a snack bar.
    if (!message.isEmpty()) {
        if (auto *snackBars = m_scope.get<SnackBarController>()) {
            snackBars->show(message);
        }
    }
}

void ImportExportState::setProgress(double fraction, const QString &text) {
    m_progress = fraction;
    m_progressText = text;
    emit progressChanged();
}

QCoro::Task<> ImportExportState::reloadCards() {
    DataProviders *data = m_scope.get<DataProviders>();
    if (!data) {
        co_return;
    }
    // Section counts are invalidated before the reload, so they are marked stale even if reloading
    // the list fails.
    data->sectionCounts().invalidate();
    try {
        co_await data->cardList().reloadCardsAsync();
    } catch (...) {
        // The list shows its own error; the import itself is done.
    }
}

void ImportExportState::importBookmarks() {
    importBookmarksAsync();
}

void ImportExportState::importChatExport() {
    importChatExportAsync();
}

void ImportExportState::exportBookmarks(const QString &format) {
    exportBookmarksAsync(format);
}

QCoro::Task<> ImportExportState::importBookmarksAsync() {
    ImportReader read = [](const CardRepository &repository, QString user, PickedFile file,
                           ProgressReport progress) {
        return importBookmarkFile(repository, std::move(user), std::move(file), std::move(progress));
    };
    co_await importAsync(QStringLiteral("Импорт закладок"), false, std::move(read));
}

QCoro::Task<> ImportExportState::importChatExportAsync() {
    ImportReader read = [](const CardRepository &repository, QString user, PickedFile file,
                           ProgressReport progress) {
        return importChatExportFile(repository, std::move(user), std::move(file), DateTime::nowUtc(),
                                    std::move(progress));
    };
    co_await importAsync(QStringLiteral("Импорт чата Telegram"), true, std::move(read));
}

QCoro::Task<> ImportExportState::importAsync(QString title, bool chat, ImportReader read) {
    const DataProviders *data = m_scope.get<DataProviders>();
    const QString user = userId();
    // An action requested while busy, without data providers or without a user is dropped before
    // begin, so busy and progress stay unchanged.
    if (m_busy || !data || user.isEmpty()) {
        co_return;
    }
    QPointer<ImportExportState> self(this);
    begin(title);
    try {
        const std::optional<PickedFile> file = co_await filePicker()->pickSingleFile(FileTypeFilter{});
        if (!self) {
            co_return;
        }
        // A cancelled pick ends quietly; the export's cancel is reported instead.
        if (!file) {
            finish({});
            co_return;
        }
        // The callback holds the guard, so a report arriving after destruction is ignored.
        ProgressReport progress = [self](double fraction, const QString &text) {
            if (self) {
                self->setProgress(fraction, text);
            }
        };
        const ImportResult result = co_await read(data->cardRepository(), user, *file, std::move(progress));
        if (!self) {
            co_return;
        }
        // The list is reloaded whenever rows were stored, including a failed import that stored
        // some rows first.
        if (result.counts.inserted > 0) {
            setProgress(-1, QStringLiteral("Обновление списка…"));
            co_await reloadCards();
            if (!self) {
                co_return;
            }
            // Chat messages are cards without previews to fetch.
            if (!chat && m_previewRefresh) {
                m_previewRefresh();
            }
        }
        finish(importResultText(result, chat));
    } catch (...) {
        // Nothing may escape a detached action.
        if (self) {
            // Reached only by an exception from the picker or the reload path, since both import
            // flows return their failures as values.
            finish(chat ? QStringLiteral("Не удалось импортировать.")
                        : QStringLiteral("Не удалось импортировать. Проверьте формат файла."));
        }
    }
}

QCoro::Task<> ImportExportState::exportBookmarksAsync(QString format) {
    const DataProviders *data = m_scope.get<DataProviders>();
    const std::optional<ExportFormat> chosen = exportFormatNamed(format);
    // An unknown format name is dropped like a busy state: nothing happens and no message is
    // shown.
    if (m_busy || !data || !chosen || userId().isEmpty()) {
        co_return;
    }
    QPointer<ImportExportState> self(this);
    begin(QStringLiteral("Экспорт закладок"));
    try {
        const std::optional<QString> path = co_await fileSaver()->chooseSavePath(exportFileName(*chosen));
        if (!self) {
            co_return;
        }
        if (!path) {
            // Unlike the import, a cancelled save is reported to the user.
            finish(QStringLiteral("Экспорт отменён"));
            co_return;
        }
        ProgressReport progress = [self](double fraction, const QString &text) {
            if (self) {
                self->setProgress(fraction, text);
            }
        };
        const ExportResult result =
            co_await exportOwnCards(data->cardRepository(), *chosen, *path, std::move(progress));
        // finish runs only if the object survived the export.
        if (self) {
            finish(exportResultText(result, *path));
        }
    } catch (...) {
        if (self) {
            finish(QStringLiteral("Не удалось экспортировать."));
        }
    }
}

} // namespace tavrin
