#pragma once

// What the pages showing one record read by a key of their route share (the invite page, the
// public collection page): the first key is kept and the record read once; the page then shows
// it, says there is none, or says why the read failed.

#include "data/repository_error.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

namespace tavrin {

enum class RecordStatus { Loading, Failed, NotFound, Found };

template <typename T> struct RecordRead {
    RecordStatus status = RecordStatus::Loading;
    QString errorText; // why it failed (status Failed)
    std::optional<T> record;

    static RecordRead failed(QString text) {
        RecordRead read;
        read.status = RecordStatus::Failed;
        read.errorText = std::move(text);
        return read;
    }
};

// The key a page was opened with: the first non-empty one stays, later ones change nothing.
struct RecordKey {
    QString value;
    bool taken = false;

    // Whether `key` was taken now (the page then starts its read).
    bool take(const QString &key) {
        if (taken || key.isEmpty()) {
            return false;
        }
        value = key;
        taken = true;
        return true;
    }
};

// Awaits the read and says how it went; never throws: a failure becomes Failed with the
// repository's text.
template <typename T> QCoro::Task<RecordRead<T>> readRecord(QCoro::Task<std::optional<T>> reading) {
    RecordRead<T> read;
    std::exception_ptr failure;
    try {
        std::optional<T> record = co_await std::move(reading);
        read.record = std::move(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        read = RecordRead<T>::failed(QString::fromStdString(errorText(failure)));
    } else {
        read.status = read.record ? RecordStatus::Found : RecordStatus::NotFound;
    }
    co_return read;
}

} // namespace tavrin
