/*
 * Carries out import and export without UI. A picked file is read within a size limit, parsed on a
 * worker through runParser, checked against the user's existing URLs and inserted in batches,
 * while a ProgressReport gets a fraction and a label. Worker errors come back as a message and are
 * thrown again as ImportFileError on the calling side, and both import coroutines fold every
 * exception into ImportResult::failure. Export fetches all own cards, renders them in the chosen
 * format and writes them through QSaveFile. importResultText and exportResultText turn the results
 * into snack-bar text.
 */
#include "content/import_export/import_export_flow.h"

#include "common/describe_error.h"
#include "data/cards/card_repository.h"
#include "services/import_export/bookmark_file_import.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <variant>

namespace tavrin {

namespace {

using Json = nlohmann::ordered_json;

// Parsing a large file takes long enough to freeze the window, so it runs on a worker. The
// worker's exceptions do not cross QFuture, so they come back as a value.
template <typename T> using Parsed = std::variant<T, QString>;

// What the worker returns after planning the insert: the rows already split into batches, the
// duplicate and no-address counts it removed, and total as the number of rows before batching.
struct PreparedInsert {
    std::vector<Json> batches;
    int duplicates = 0;
    int withoutAddress = 0;
    int total = 0;
};

// Runs parse on the global thread pool and awaits it. An ImportFileError keeps its own message,
// and any other std::exception becomes a generic format message. Both return as the QString
// alternative and are thrown again here as ImportFileError, so callers handle one exception type.
template <typename T> QCoro::Task<T> runParser(std::function<T()> parse) {
    QFuture<Parsed<T>> future = QtConcurrent::run([parse]() -> Parsed<T> {
        try {
            return parse();
        } catch (const ImportFileError &error) {
            return error.message();
        } catch (const std::exception &) {
            return QStringLiteral("Не удалось прочитать файл. Проверьте формат файла.");
        }
    });
    Parsed<T> outcome = co_await future;
    if (auto *message = std::get_if<QString>(&outcome)) {
        throw ImportFileError(*message);
    }
    T value = std::move(std::get<T>(outcome));
    co_return value;
}

// A missing callback turns every report into a no-op.
void report(const ProgressReport &progress, double fraction, const QString &label) {
    if (progress) {
        progress(fraction, label);
    }
}

// Turns a count of sent rows into a fraction of total. With 250 rows, 100 sent reports 0.4 and the
// label "Сохранено 100 из 250". A total of 0 reports 1.0 instead of dividing by zero.
std::function<void(int)> batchProgress(ProgressReport progress, int total) {
    return [progress, total](int sent) {
        report(progress, total > 0 ? static_cast<double>(sent) / total : 1.0,
               QStringLiteral("Сохранено %1 из %2").arg(sent).arg(total));
    };
}

} // namespace

QString readImportFile(const PickedFile &file) {
    // This first check uses the size recorded at pick time, so an oversize file is refused without
    // being opened.
    if (file.size > kMaxImportFileBytes) {
        // The limit is shown in whole megabytes by integer division: for example, a limit of
        // 20,971,520 bytes shows as 20.
        throw ImportFileError(QStringLiteral("Файл больше %1 МБ: такой файл не импортируется.")
                                  .arg(kMaxImportFileBytes / (1024 * 1024)));
    }
    QFile input(file.path);
    if (!input.open(QIODevice::ReadOnly)) {
        throw ImportFileError(QStringLiteral("Не удалось открыть файл: ") + input.errorString());
    }
    // The size on disk may have grown since the pick: read no more than the limit allows.
    const QByteArray bytes = input.read(kMaxImportFileBytes + 1);
    // Reading one byte past the limit tells an oversize file apart without reading all of it:
    // exactly the limit passes, the limit plus one fails.
    if (bytes.size() > kMaxImportFileBytes) {
        throw ImportFileError(QStringLiteral("Файл больше %1 МБ: такой файл не импортируется.")
                                  .arg(kMaxImportFileBytes / (1024 * 1024)));
    }
    return decodeImportFile(bytes);
}

QCoro::Task<ImportResult> importBookmarkFile(const CardRepository &repository, QString userId,
                                             PickedFile file, ProgressReport progress) {
    ImportResult result;
    try {
        report(progress, -1, QStringLiteral("Чтение файла…"));
        const QString name = file.name;
        // The parse lambda runs on another thread, so it captures copies of the file and its name
        // rather than references into this coroutine frame.
        const PickedFile picked = file;
        // Named before the co_await: g++ 12 destroys a capturing lambda built inside it twice.
        std::function<ParsedBookmarks()> parse = [picked, name] {
            return parseBookmarkFile(readImportFile(picked), name);
        };
        const ParsedBookmarks parsed = co_await runParser<ParsedBookmarks>(std::move(parse));
        // The parser's skip counts are recorded before the empty check, so a file whose rows were
        // all bad or had no address still reports them.
        result.counts.withoutAddress = parsed.withoutWebAddress;
        result.counts.badRows = parsed.badRows;
        // An empty parse returns before any backend call.
        if (parsed.rows.empty()) {
            result.empty = true;
            co_return result;
        }
        report(progress, -1, QStringLiteral("Проверка дублей…"));
        // The user's existing URLs are fetched once and handed to the worker, which leaves out
        // rows already held.
        const QSet<QString> known = co_await repository.fetchOwnUrls();
        // Building and batching 100,000 rows is work for the worker too.
        std::function<PreparedInsert()> prepare = [parsed, known, userId] {
            InsertPlan plan = buildInsertRows(parsed.rows, known, userId);
            return PreparedInsert{splitIntoBatches(plan.rows), plan.duplicates, plan.withoutAddress,
                                  static_cast<int>(plan.rows.size())};
        };
        PreparedInsert prepared = co_await runParser<PreparedInsert>(std::move(prepare));
        result.counts.duplicates = prepared.duplicates;
        // Adds the planning step's rows without an address to those the parser already counted.
        result.counts.withoutAddress += prepared.withoutAddress;
        const int total = prepared.total;
        std::function<void(int)> onBatch = batchProgress(progress, total);
        // counts points into result, which lives in the coroutine frame during the whole insert,
        // so each batch callback updates inserted. If a later batch throws, the catch below keeps
        // the last value a callback stored.
        ImportCounts *counts = &result.counts;
        std::function<void(int)> countAndReport = [onBatch, counts](int sent) {
            counts->inserted = sent;
            onBatch(sent);
        };
        std::vector<Json> batches = std::move(prepared.batches);
        report(progress, 0, QStringLiteral("Сохранено 0 из %1").arg(total));
        // On success, the repository's return value replaces the running count.
        result.counts.inserted = co_await repository.insertImportedRows(std::move(batches), countAndReport);
    } catch (const ImportFileError &error) {
        result.failure = error.message();
    } catch (...) {
        result.failure = describeError(std::current_exception(), QStringLiteral("Не удалось импортировать."));
    }
    co_return result;
}

QCoro::Task<ImportResult> importChatExportFile(const CardRepository &repository, QString userId,
                                               PickedFile file, DateTime now, ProgressReport progress) {
    ImportResult result;
    try {
        report(progress, -1, QStringLiteral("Чтение файла…"));
        const PickedFile picked = file;
        std::function<std::vector<ChatRow>()> parse = [picked, now] {
            return parseChatExport(readImportFile(picked), now);
        };
        const std::vector<ChatRow> rows = co_await runParser<std::vector<ChatRow>>(std::move(parse));
        // Chat rows are built on this thread and are not checked against existing cards here; the
        // repository's return value says how many were actually stored.
        std::vector<Json> built = buildChatRows(rows, userId);
        if (built.empty()) {
            result.empty = true;
            co_return result;
        }
        const int total = static_cast<int>(built.size());
        std::function<void(int)> onBatch = batchProgress(progress, total);
        report(progress, 0, QStringLiteral("Сохранено 0 из %1").arg(total));
        std::vector<Json> batches = splitIntoBatches(built);
        const int inserted = co_await repository.insertChatMessages(std::move(batches), onBatch);
        result.counts.inserted = inserted;
        // Rows the repository did not insert count as duplicates: 300 built and 280 inserted give
        // 20.
        result.counts.duplicates = total - inserted;
    } catch (const ImportFileError &error) {
        result.failure = error.message();
    } catch (...) {
        result.failure = describeError(std::current_exception(), QStringLiteral("Не удалось импортировать."));
    }
    co_return result;
}

void saveTextFile(const QString &path, const QString &text) {
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file as it was.
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly)) {
        throw std::runtime_error(output.errorString().toStdString());
    }
    const QByteArray bytes = text.toUtf8();
    // A short write counts as a failure as well, and commit is not tried after it.
    if (output.write(bytes) != bytes.size() || !output.commit()) {
        throw std::runtime_error(output.errorString().toStdString());
    }
}

QCoro::Task<ExportResult> exportOwnCards(const CardRepository &repository, ExportFormat format, QString path,
                                         ProgressReport progress) {
    ExportResult result;
    std::vector<Card> cards;
    try {
        report(progress, -1, QStringLiteral("Загрузка карточек…"));
        // A failed fetch ends here, and no file is written.
        cards = co_await repository.fetchOwnCards();
    } catch (...) {
        result.failure =
            describeError(std::current_exception(), QStringLiteral("Не удалось экспортировать."));
        co_return result;
    }
    result.count = static_cast<int>(cards.size());
    // With no cards, the count is 0 and no file is created, even though the user chose a path.
    if (cards.empty()) {
        co_return result;
    }
    report(progress, -1, QStringLiteral("Запись файла…"));
    try {
        saveTextFile(path, exportCards(cards, format));
    } catch (const std::exception &error) {
        // saveTextFile throws std::runtime_error, and its what() text is decoded as UTF-8 into the
        // message.
        result.failure = QStringLiteral("Не удалось сохранить файл: ") + QString::fromUtf8(error.what());
    }
    co_return result;
}

QString importResultText(const ImportResult &result, bool chat) {
    if (result.failure) {
        // A failure after some rows were stored adds that count, so the user sees the import was
        // partial.
        if (result.counts.inserted > 0) {
            return *result.failure +
                   QStringLiteral(" Импортировано карточек до ошибки: %1.").arg(result.counts.inserted);
        }
        return *result.failure;
    }
    // The "nothing found" text is used only when nothing was skipped either; a file whose rows
    // were all bad or had no address goes to the summary, which carries those counts.
    if (result.empty && result.counts.withoutAddress == 0 && result.counts.badRows == 0) {
        return chat ? QStringLiteral("В файле не найдено сообщений")
                    : QStringLiteral("В файле не найдено закладок");
    }
    return importSummaryText(result.counts);
}

QString exportResultText(const ExportResult &result, const QString &path) {
    if (result.failure) {
        return *result.failure;
    }
    // A count of 0 without failure means the user has no cards, and nothing was written.
    if (result.count == 0) {
        return QStringLiteral("Нет закладок для экспорта");
    }
    return QStringLiteral("Экспортировано карточек: %1 в %2")
        .arg(result.count)
        .arg(QDir::toNativeSeparators(path));
}

} // namespace tavrin
