#include "platform/backend/keychain_secret_store.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace tavrin {

Q_LOGGING_CATEGORY(lcSecrets, "tavrin.secrets")

namespace {

// Starts the job and waits for its end or for the deadline. A store that waits for an unlock
// prompt nobody answers must not hold start-up: past the deadline the job is left to finish on
// its own (and delete itself) and the store counts as unavailable. On return the job, when it
// finished, is still alive and ours to delete.
QCoro::Task<std::optional<QKeychain::Error>> runJob(QKeychain::Job *job, std::chrono::milliseconds deadline) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    bool finished = false;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, &wake, [&finished, &wake] {
        finished = true;
        wake.start(0);
    });
    wake.start(deadline);
    job->start();
    co_await wake;
    if (!finished) {
        QObject::disconnect(job, nullptr, &wake, nullptr);
        job->setAutoDelete(true);
        co_return std::nullopt;
    }
    co_return job->error();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, std::chrono::milliseconds deadline)
    : m_service(std::move(service))
    , m_deadline(deadline) {}

QCoro::Task<SecretRead> KeychainSecretStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const std::optional<QKeychain::Error> error = co_await runJob(job, m_deadline);
    SecretRead result;
    if (!error) {
        qCDebug(lcSecrets) << "credential store gave no answer in time";
        co_return result;
    }
    if (*error == QKeychain::NoError) {
        result.status = SecretRead::Status::Found;
        result.value = job->binaryData();
    } else if (*error == QKeychain::EntryNotFound) {
        result.status = SecretRead::Status::NotFound;
    } else {
        qCDebug(lcSecrets) << "credential store unavailable for reading:" << job->errorString();
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QByteArray value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(value);
    const std::optional<QKeychain::Error> error = co_await runJob(job, m_deadline);
    if (!error) {
        qCDebug(lcSecrets) << "credential store gave no answer in time";
        co_return false;
    }
    if (*error != QKeychain::NoError) {
        qCDebug(lcSecrets) << "credential store refused a write:" << job->errorString();
    }
    job->deleteLater();
    co_return *error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const std::optional<QKeychain::Error> error = co_await runJob(job, m_deadline);
    if (!error) {
        co_return false;
    }
    job->deleteLater();
    co_return *error == QKeychain::NoError || *error == QKeychain::EntryNotFound;
}

} // namespace tavrin
