#pragma once

// The three settings actions without their dialogs: read a picked file, parse it off the UI
// thread, drop what the user has, insert in batches with progress; and for the export, read
// every own card, write the chosen format and save it in one piece.

#include "platform/file_picker.h"
#include "services/import_export/bookmark_export.h"
#include "services/import_export/import_batches.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tavrin {

class CardRepository;

// Progress of a long action: a fraction in 0..1, or below 0 while it cannot be told.
using ProgressReport = std::function<void(double fraction, const QString &label)>;

struct ImportResult {
    ImportCounts counts;
    // Set when the import stopped on an error; `counts.inserted` then says how many rows were
    // stored before it.
    std::optional<QString> failure;
    // The file held nothing to import (no bookmark, no message).
    bool empty = false;
};

// The text of a picked file. Throws ImportFileError when it is larger than
// kMaxImportFileBytes, cannot be read, or is not UTF-8.
QString readImportFile(const PickedFile &file);

// Never throws: a file or backend failure comes back in `failure` (file problems as their own
// message, backend ones through describeError).
QCoro::Task<ImportResult> importBookmarkFile(const CardRepository &repository, QString userId,
                                             PickedFile file, ProgressReport progress);
QCoro::Task<ImportResult> importChatExportFile(const CardRepository &repository, QString userId,
                                               PickedFile file, DateTime now, ProgressReport progress);

struct ExportResult {
    int count = 0;
    std::optional<QString> failure;
};

// Reads every own card and writes it to `path` in `format` (replacing the file only once it is
// fully written). No cards: count 0 and nothing written.
QCoro::Task<ExportResult> exportOwnCards(const CardRepository &repository, ExportFormat format, QString path,
                                         ProgressReport progress);

// Writes `text` as UTF-8 to `path` atomically; throws std::runtime_error with the reason.
void saveTextFile(const QString &path, const QString &text);

// The messages of the snack bar.
QString importResultText(const ImportResult &result, bool chat);
QString exportResultText(const ExportResult &result, const QString &path);

} // namespace tavrin
